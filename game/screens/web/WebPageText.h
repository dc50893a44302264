#pragma once

#include <string>
#include <vector>

/// What the page screen shows of an HTML page: its title and its text in
/// blocks, read with an HTML parser. Block elements (paragraphs, headings,
/// list items, line breaks, ...) start new blocks; each link is a block of
/// its own that carries its absolute address. Runs of white space become one
/// space. Scripts, styles, templates and the head (bar the title) are left
/// out: nothing in the page runs.
class WebPageText
{
public:
    struct Block
    {
        std::string text;
        /// The absolute address of a link, empty for plain text. Links to
        /// places in the page itself, or with no address, are plain text.
        std::string link;
        bool heading = false;
    };

    /// Reads `html` (UTF-8); relative links are resolved against `pageUrl`.
    static WebPageText parse(const std::string& html, const std::string& pageUrl);

    /// `href` made absolute against `base` (an absolute http or https
    /// address); empty for an in-page "#" link or an empty one.
    static std::string resolve(const std::string& href, const std::string& base);

    const std::string& getTitle() const { return m_title; }
    const std::vector<Block>& getBlocks() const { return m_blocks; }
    /// Every block's text, one a line.
    std::string getText() const;

private:
    std::string m_title;
    std::vector<Block> m_blocks;
};
