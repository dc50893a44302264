#pragma once

#include <cstddef>
#include <string>
#include <vector>

/// What the page screen shows of an HTML page: its title and its text in
/// blocks. Block elements (paragraphs, headings, list items, line breaks, ...)
/// start new blocks; each link is a block of its own that carries its absolute
/// address. Runs of white space become one space. Scripts, styles, templates
/// and the head (bar the title) are left out: nothing in the page runs.
///
/// The page reader (a process of its own) makes it from the parser's tree and
/// hands it to the game in frames: "WPT1", then a title record ('T', length,
/// text), a record per block ('B', flags, length, text, length, link) and an
/// end record ('E', number of blocks); lengths and counts are 32-bit little
/// endian, flags bit 0 marks a heading.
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

        bool operator==(const Block& other) const
        {
            return text == other.text && link == other.link && heading == other.heading;
        }
    };

    /// How reading frames went.
    enum class FramesResult
    {
        Read,
        /// The frames end before their end record.
        Truncated,
        /// Something in them is not a frame of this form.
        Garbled,
    };

    /// The largest answer the game takes from the reader.
    static constexpr size_t kMaxFramesBytes = size_t{16} << 20;

    WebPageText() = default;
    WebPageText(std::string title, std::vector<Block> blocks) : m_title(std::move(title)), m_blocks(std::move(blocks))
    {
    }

    /// `href` made absolute against `base` (an absolute http or https
    /// address); empty for an in-page "#" link or an empty one.
    static std::string resolve(const std::string& href, const std::string& base);

    const std::string& getTitle() const { return m_title; }
    const std::vector<Block>& getBlocks() const { return m_blocks; }
    /// Every block's text, one a line.
    std::string getText() const;

    /// This page in frames.
    std::string toFrames() const;
    /// Reads `frames` into `page`, which is left empty unless they read whole.
    static FramesResult fromFrames(const std::string& frames, WebPageText& page);

    bool operator==(const WebPageText& other) const { return m_title == other.m_title && m_blocks == other.m_blocks; }

private:
    std::string m_title;
    std::vector<Block> m_blocks;
};
