#pragma once

#include "engine/core/RefPtr.h"

#include <vector>

namespace engine
{

class DVLAlertController;

/// Keeps every shown alert alive until it is dismissed: nothing else holds a
/// controller once its caller lets go. Main thread only.
class DVLAlertManager
{
public:
    static DVLAlertManager* sharedManager();

    const std::vector<RefPtr<DVLAlertController>>& alertControllers() const { return m_alertControllers; }
    void add(DVLAlertController* controller);
    void remove(DVLAlertController* controller);
    /// The alert shown last and not yet dismissed, or null.
    DVLAlertController* top() const;

private:
    DVLAlertManager() = default;

    std::vector<RefPtr<DVLAlertController>> m_alertControllers;
};

} // namespace engine
