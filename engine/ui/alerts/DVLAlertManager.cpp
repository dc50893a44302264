/*
 * Keeps each shown alert alive by holding a RefPtr to it in one process-wide list, in the order
 * added; top() reads the newest entry and remove() drops one.
 */
#include "engine/ui/alerts/DVLAlertManager.h"

#include "engine/ui/alerts/DVLAlertController.h"

#include <algorithm>

namespace engine
{

DVLAlertManager* DVLAlertManager::sharedManager()
{
    // Made on first use and never deleted, so the list lasts for the whole process.
    static DVLAlertManager* manager = new DVLAlertManager();
    return manager;
}

void DVLAlertManager::add(DVLAlertController* controller)
{
    if (controller)
        m_alertControllers.emplace_back(controller);
}

// Erases only the first entry holding this pointer; a controller added twice stays listed once
// more.
void DVLAlertManager::remove(DVLAlertController* controller)
{
    auto found =
        std::find_if(m_alertControllers.begin(), m_alertControllers.end(),
                     [controller](const RefPtr<DVLAlertController>& held) { return held.get() == controller; });
    if (found != m_alertControllers.end())
        m_alertControllers.erase(found);
}

DVLAlertController* DVLAlertManager::top() const
{
    return m_alertControllers.empty() ? nullptr : m_alertControllers.back().get();
}

} // namespace engine
