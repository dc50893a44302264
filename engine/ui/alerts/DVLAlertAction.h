#pragma once

#include "engine/core/Ref.h"

#include <functional>
#include <string>

namespace engine
{

/// One button of a DVLAlertController: its title, style and what tapping it runs.
class DVLAlertAction : public Ref
{
public:
    enum Style
    {
        STYLE_DEFAULT = 0,
        STYLE_CANCEL = 1,
        STYLE_DESTRUCTIVE = 2,
    };
    using Handler = std::function<void(DVLAlertAction*)>;

    /// Autoreleased; any style other than cancel or destructive counts as default.
    static DVLAlertAction* actionWithTitle(const std::string& title, int style, const Handler& handler);

    const std::string& getTitle() const { return m_title; }
    int getStyle() const { return m_style; }
    /// Stored only: a disabled action still runs when tapped.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    const Handler& getHandler() const { return m_handler; }

private:
    DVLAlertAction() = default;

    std::string m_title;
    int m_style = STYLE_DEFAULT;
    bool m_enabled = true;
    Handler m_handler;
};

} // namespace engine
