/*
 * Keeps a registry of live journals sorted by rank, plus a map of damaged files waiting to be
 * moved. write and finishLeftover set the journal's state around their file work, so reads they
 * trigger find it busy. Each static call fans out to every registered journal in rank order.
 * setAside parks any damaged file it cannot move under its path. keepBeforeWrite retries that move
 * before any write to the path and blocks the write until the move succeeds.
 */
#include "game/data/RecordJournal.h"

#include "engine/core/DamagedFile.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <map>
#include <vector>

using engine::ValueMap;

namespace
{

// Larger than any intent a write makes: a larger file is damage, and is set aside unread.
constexpr ssize_t kLargestIntent = 16 * 1024 * 1024;

// The list is a function-local static, so journals built during static initialization in other
// files find it already constructed.
std::vector<RecordJournal*>& journals()
{
    static std::vector<RecordJournal*> all;
    return all;
}

// The damaged records and intents that could not be moved aside, by path: nothing writes over them until they are.
std::map<std::string, engine::DamagedFile>& waitingDamagedFiles()
{
    static std::map<std::string, engine::DamagedFile> waiting;
    return waiting;
}

} // namespace

RecordJournal::RecordJournal(std::string intentRecord, std::function<std::string(const std::string&)> recordPath,
                             std::string intentName, std::string setAsideMeans, int rank)
    : m_intentRecord(std::move(intentRecord)), m_recordPath(std::move(recordPath)), m_intentName(std::move(intentName)),
      m_setAsideMeans(std::move(setAsideMeans)), m_rank(rank)
{
    std::vector<RecordJournal*>& all = journals();
    auto later =
        std::find_if(all.begin(), all.end(), [rank](const RecordJournal* other) { return other->m_rank > rank; });
    all.insert(later, this);
}

RecordJournal::~RecordJournal()
{
    std::vector<RecordJournal*>& all = journals();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void RecordJournal::finishLeftovers()
{
    for (RecordJournal* journal : journals())
        journal->finishLeftover();
}

void RecordJournal::recordRead(const std::string& path, ValueMap& record)
{
    for (RecordJournal* journal : journals())
        journal->recordReadBy(path, record);
}

bool RecordJournal::isIntentRecord(const std::string& record)
{
    return std::any_of(journals().begin(), journals().end(),
                       [&record](const RecordJournal* journal) { return journal->m_intentRecord == record; });
}

bool RecordJournal::holdsBack(const std::string& record)
{
    return std::any_of(journals().begin(), journals().end(),
                       [&record](const RecordJournal* journal) { return journal->holds(record); });
}

std::string RecordJournal::intentPath() const
{
    return m_recordPath(m_intentRecord);
}

bool RecordJournal::hasIntent() const
{
    return engine::FileUtils::getInstance()->isFileExist(intentPath());
}

RecordJournal::Written RecordJournal::write(const ValueMap& intent, const std::function<bool()>& apply)
{
    const std::string path = intentPath();
    // State stays Writing until return, so a finishLeftover run by reads inside apply returns at
    // once instead of treating this intent as a leftover.
    m_state = State::Writing;
    reached("start");
    Written written = Written::NotBegun;
    std::string refusal;
    // A damaged intent still waiting at this path blocks the write; the result stays NotBegun and
    // nothing is written.
    if (!keepBeforeWrite(path, &refusal))
        engine::logError("%s %s could not be written: %s", m_intentName.c_str(), path.c_str(), refusal.c_str());
    else if (engine::FileUtils::getInstance()->writeToFile(intent, path))
    {
        reached("intent");
        written = Written::Unfinished;
        // The intent is removed only after apply succeeds; a failed apply or a failed removal
        // leaves it on disk, and the result stays Unfinished.
        if (apply() && removeIntent(path))
        {
            reached("done");
            written = Written::Whole;
        }
    }
    m_state = State::Idle;
    return written;
}

bool RecordJournal::finishLeftover()
{
    // Reads made while this journal writes or finishes its intent must not take it for a leftover.
    if (m_state != State::Idle)
        return true;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = intentPath();
    Leftover leftover = Leftover::None;
    if (files->isFileExist(path))
    {
        m_state = State::Finishing;
        // A file over 16 MiB is not parsed and reaches applyLeftover as an empty map, the same as
        // one that does not parse.
        const ValueMap intent =
            files->getFileSize(path) <= kLargestIntent ? files->getValueMapFromFile(path) : ValueMap();
        std::string refusal;
        // A success is removed (Finished, or Failed if the removal fails). A failure with no
        // refusal leaves the intent as Failed. A refusal moves it aside as SetAside.
        if (applyLeftover(intent, refusal))
            leftover = removeIntent(path) ? Leftover::Finished : Leftover::Failed;
        else if (refusal.empty())
            leftover = Leftover::Failed;
        else
        {
            setAside(path, m_intentName + " " + path + " " + refusal, m_setAsideMeans);
            leftover = Leftover::SetAside;
        }
        m_state = State::Idle;
    }
    // Called on every pass that is not busy, with None when no intent existed, so the kind hears
    // how each finish ended.
    leftoverEnded(leftover);
    return leftover == Leftover::None || leftover == Leftover::Finished;
}

void RecordJournal::reached(const std::string& boundary) const
{
    if (m_hook)
        m_hook(boundary);
}

void RecordJournal::setBoundaryHook(std::function<void(const std::string& boundary)> hook)
{
    m_hook = std::move(hook);
}

bool RecordJournal::removeIntent(const std::string& path)
{
    if (!engine::FileUtils::getInstance()->removeFile(path))
    {
        engine::logError("%s %s could not be removed", m_intentName.c_str(), path.c_str());
        return false;
    }
    return true;
}

void RecordJournal::setAside(const std::string& path, const std::string& damage, const std::string& goingOn)
{
    engine::DamagedFile file(path, engine::KeepAsideWords{"Records", engine::LogLevel::Error, damage, goingOn,
                                                          "{damage}; moved to {to}{before}; {goingOn}",
                                                          ", and the copy kept there before to {earlier}"});
    std::map<std::string, engine::DamagedFile>& waiting = waitingDamagedFiles();
    // Any earlier waiting entry for this path is dropped first, because emplace would not replace
    // an existing key.
    waiting.erase(path);
    if (!file.setAside())
        waiting.emplace(path, std::move(file));
}

bool RecordJournal::keepBeforeSave(const std::string& path)
{
    std::string refusal;
    if (keepBeforeWrite(path, &refusal))
        return true;
    engine::logError("Records: save Failed:%s: %s", path.c_str(), refusal.c_str());
    return false;
}

bool RecordJournal::keepBeforeWrite(const std::string& path, std::string* refusal)
{
    std::map<std::string, engine::DamagedFile>& waiting = waitingDamagedFiles();
    auto found = waiting.find(path);
    // With no damaged file waiting at this path, the write may go ahead.
    if (found == waiting.end())
        return true;
    if (!found->second.keepBeforeWrite())
    {
        if (refusal)
            *refusal = found->second.refusal();
        return false;
    }
    // Once the file is moved, its entry is dropped, so later writes to the path pass without
    // retrying.
    waiting.erase(found);
    return true;
}
