#pragma once

#include "engine/text/Label.h"

#include "game/screens/KeywordDataSet.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

/// A TrueType dialogue label that holds pages, types the current page out one step every few frames (paced by
/// the Director's frame counter), shows it whole on demand, advances page by page and draws keywords in their
/// own colours. Keyword colours are keyed by the character's index in the page without its line feeds, counted
/// in UTF-16 code units; each letter is tinted by that index whatever atlas page its glyph lies on.
/// Main thread only.
class LabelRPGFont : public engine::Label
{
public:
    /// One page holding `text`. Null when the font cannot be used.
    static LabelRPGFont* create(const std::string& fontFile, const std::string& text,
                                const engine::TextHAlignment& alignment, int maxLineWidth);
    /// Autoreleased, font size 14, showing nothing until `startTyping`. Null when the font cannot be used.
    /// `maxLineWidth` 0 leaves wrapping off.
    static LabelRPGFont* createWithPages(const std::string& fontFile, const std::vector<std::string>& pages,
                                         const engine::TextHAlignment& alignment, int maxLineWidth);

    ~LabelRPGFont() override;

    virtual int getTypingInterval() const { return m_typingInterval; }
    /// Frames per step; below 1 counts as 1.
    virtual void setTypingInterval(int interval) { m_typingInterval = interval; }
    virtual int getTypingStep() const { return m_typingStep; }
    /// UTF-16 code units per step; 0 shows each page at once.
    virtual void setTypingStep(int step) { m_typingStep = step; }
    virtual bool isFinished() const { return m_finished; }
    /// Writes the flag only; typing stays scheduled.
    virtual void setFinished(bool finished) { m_finished = finished; }
    /// Interval 5, step 1, then `setPageList`.
    virtual void setPages(const std::vector<std::string>& pages);
    virtual bool alwaysTrue() { return true; }
    /// Completes a page being typed; on a finished page moves to the next one and starts typing it.
    virtual void nextPage();
    /// Sets the shown text; with `rebuildKeywords` also lays it out, clears the finished flag and rebuilds the
    /// keyword colours from the current page.
    virtual void setTypingString(const std::string& text, bool rebuildKeywords);

    /// Replaces the pages, goes to the first one and shows nothing; does not start typing.
    void setPageList(const std::vector<std::string>& pages);
    void startTyping();
    void showAll();
    /// Appends a keyword and rebuilds the colours. A line feed is refused.
    void addKeyWord(const std::string& keyword, engine::Color3B color);
    /// The colours on screen stay until the next rebuild.
    void removeKeyWord(const std::string& keyword);
    void clearKeyWords();
    static std::string replaceChars(const std::string& text, const std::string& chars, const std::string& replacement);

    void update(float delta) override;
    void updateColor() override;

    const std::map<long, engine::Color3B>& getKeywordColours() const { return m_keywordColours; }
    /// Index of the current page; the page count once the last page has been left.
    size_t getCurrentPageIndex() const { return m_currentPage; }

    std::function<void(engine::Ref*)> finishCallback;
    std::function<void(int)> pageCallback;

protected:
    explicit LabelRPGFont(engine::TextHAlignment alignment);

    void applyKeyWords(const std::string& pageText);
    /// Null once the last page has been left or when there are no pages.
    const std::string* currentPageText() const;

    int m_typingInterval = 5;
    int m_typingStep = 1;
    bool m_finished = false;
    std::vector<std::string> m_pages;
    size_t m_currentPage = 0;
    std::map<long, engine::Color3B> m_keywordColours;
    std::vector<KeywordDataSet> m_keywords;
};
