#pragma once

#include <functional>
#include <string>

/// The saved writes that end a chapter's closing story part: the next chapter's voices unlocked, the chapter
/// advanced with its affection and raising values cleared, and the chapter's gift counters cleared.
///
/// Each of the three records is written once, in this order: the voice record (what the step grants), then
/// the game data (chapter, affection, raising values, the all-chapters and first-ending flags, in one write),
/// then the mission counters (what the finished chapter used up). A process ended between two writes
/// therefore never starts the new chapter with the old one's values, nor the old chapter with its counters
/// cleared. Main thread only.
class ChapterProgress
{
public:
    struct Result
    {
        int nextChapter = 1;
        /// The chapter finished was the last one: the all-chapters flag is set.
        bool allDone = false;
    };

    /// Advances from `GameSettings::getCurrentStoryID`.
    static Result advance();

    /// Fills the voice record for chapter `chapter` with the heroine lines it unlocks ("0", not yet heard);
    /// entries already there are kept. In memory only.
    static void unlockChapterVoices(int chapter);

    /// Called after each of the three writes with the record's name (tests end the process there); empty
    /// removes it.
    static void setWriteHook(std::function<void(const std::string& record)> hook);
};
