#pragma once

#include <string>
#include <vector>

/// The saved writes that end a chapter's closing story part: the next chapter's voices unlocked, the chapter
/// advanced with its affection and raising values cleared, and the chapter's gift counters cleared.
///
/// The three records are written once each, as one SaveStep, in this order: the voice record (what the step
/// grants), then the game data (chapter, affection, raising values, the all-chapters and first-ending flags),
/// then the mission counters (what the finished chapter used up). A process ended at any of the writes
/// therefore restarts in the old chapter with all its values or in the new one with all of its own; the
/// step's writes are reported through `SaveStep::setBoundaryHook`. Main thread only.
class ChapterProgress
{
public:
    /// The story's last chapter.
    static constexpr int kLastChapter = 10;

    struct Result
    {
        int nextChapter = 1;
        /// The chapter finished was the last one: the all-chapters flag is set.
        bool allDone = false;
    };

    /// Advances from `GameSettings::getCurrentStoryID`.
    static Result advance();

    /// Fills the voice record for chapter `chapter` with the heroine lines it unlocks ("0", not yet heard);
    /// entries already there are kept. In memory only; the keys it added.
    static std::vector<std::string> unlockChapterVoices(int chapter);
};
