// The play-script command that answers the engine's alerts.
#include "engine/scene/Node.h"
#include "engine/ui/alerts/DVLAlertController.h"
#include "engine/ui/alerts/DVLAlertManager.h"

#include "app/ScriptCommand.h"
#include "app/ScriptPlayer.h"

#include <memory>
#include <string>

namespace
{

/// Taps button INDEX (its action's index) of the alert shown last: the
/// finger goes down on the button's centre, comes up a frame later, and one
/// more frame runs so the game has reacted.
class DialogCommand : public ScriptCommand
{
public:
    explicit DialogCommand(int index) : m_index(index) {}

    Step run(ScriptPlayer& player) override
    {
        switch (m_calls++)
        {
        case 0:
        {
            engine::DVLAlertController* alert = engine::DVLAlertManager::sharedManager()->top();
            if (!alert)
            {
                player.fail("an alert", "no alert shown");
                return Step::DONE;
            }
            engine::Node* button = alert->getButton(m_index);
            if (!button)
            {
                player.fail("button " + std::to_string(m_index) + " of the alert",
                            std::to_string(alert->actions().size()) + " buttons");
                return Step::DONE;
            }
            const engine::Size& size = button->getContentSize();
            m_centre = button->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
            player.touchDown(m_centre);
            return Step::NEXT_FRAME;
        }
        case 1:
            player.touchUp(m_centre);
            return Step::NEXT_FRAME;
        default:
            return Step::DONE;
        }
    }

private:
    int m_index;
    int m_calls = 0;
    engine::Vec2 m_centre;
};

} // namespace

void registerDialogScriptCommands(ScriptCommandTable& table)
{
    table.add("dialog", {"dialog INDEX",
                         [](const ScriptLine& line, std::string& error) -> std::unique_ptr<ScriptCommand>
                         {
                             int index = 0;
                             if (!line.argumentCount(1, 1, error) || !line.count(0, "INDEX", index, error))
                                 return nullptr;
                             return std::make_unique<DialogCommand>(index);
                         },
                         nullptr});
}
