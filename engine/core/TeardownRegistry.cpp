/*
 * Keeps the process-wide list of named purges in one mutex-guarded vector, sorted by stage.
 * Because the order is kept on every change, run only has to filter and call. add keeps that order
 * on each insert and remove drops entries by name. run copies the chosen purges under the lock and
 * calls them after releasing it.
 */
#include "engine/core/TeardownRegistry.h"

#include <algorithm>
#include <mutex>

namespace engine
{

namespace
{
struct Entry
{
    TeardownStage stage;
    std::string name;
    std::function<void()> purge;
};

std::mutex s_mutex;
// Kept sorted by stage; registration order within a stage.
std::vector<Entry> s_entries;

// Drops every entry with this name; callers must already hold s_mutex.
void removeLocked(const std::string& name)
{
    s_entries.erase(
        std::remove_if(s_entries.begin(), s_entries.end(), [&name](const Entry& e) { return e.name == name; }),
        s_entries.end());
}
} // namespace

void TeardownRegistry::add(TeardownStage stage, const std::string& name, std::function<void()> purge)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    auto same = std::find_if(s_entries.begin(), s_entries.end(), [&name](const Entry& e) { return e.name == name; });
    // When the name is already registered at the same stage, only the purge is swapped, so the
    // entry keeps its place within the stage.
    if (same != s_entries.end() && same->stage == stage && purge)
    {
        same->purge = std::move(purge);
        return;
    }
    removeLocked(name);
    if (!purge)
        return;
    // upper_bound finds the first entry of a later stage, so the new entry runs last within its
    // own stage.
    auto after = std::upper_bound(s_entries.begin(), s_entries.end(), stage,
                                  [](TeardownStage s, const Entry& e) { return s < e.stage; });
    s_entries.insert(after, Entry{stage, name, std::move(purge)});
}

void TeardownRegistry::remove(const std::string& name)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    removeLocked(name);
}

void TeardownRegistry::run(TeardownStage first, TeardownStage last)
{
    // The copies are called after the lock is released. Registrations a purge adds or removes do
    // not change the list this run calls.
    std::vector<std::function<void()>> purges;
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        for (const Entry& entry : s_entries)
        {
            if (entry.stage >= first && entry.stage <= last)
                purges.push_back(entry.purge);
        }
    }
    for (const auto& purge : purges)
        purge();
}

std::vector<std::string> TeardownRegistry::getOrder()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    std::vector<std::string> names;
    names.reserve(s_entries.size());
    for (const Entry& entry : s_entries)
        names.push_back(entry.name);
    return names;
}

} // namespace engine
