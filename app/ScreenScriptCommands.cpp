// The play-script command that opens a screen directly, so a play can start
// from a screen whose way in is not built yet.
#include "engine/scene/Director.h"

#include "app/ScriptCommand.h"
#include "app/ScriptPlayer.h"
#include "game/screens/ScreenRegistry.h"

#include <memory>
#include <string>

namespace
{

/// Replaces the running scene with screen NAME, then runs one frame so the
/// screen has entered.
class OpenScreenCommand : public ScriptCommand
{
public:
    explicit OpenScreenCommand(std::string name) : m_name(std::move(name)) {}

    Step run(ScriptPlayer&) override
    {
        if (m_calls++ == 0)
        {
            engine::Director::getInstance()->replaceScene(ScreenRegistry::createScene(m_name));
            return Step::NEXT_FRAME;
        }
        return Step::DONE;
    }

private:
    std::string m_name;
    int m_calls = 0;
};

} // namespace

void registerScreenScriptCommands(ScriptCommandTable& table)
{
    table.add("open-screen", {"open-screen NAME",
                              [](const ScriptLine& line, std::string& error) -> std::unique_ptr<ScriptCommand>
                              {
                                  std::string name;
                                  if (!line.argumentCount(1, 1, error) || !line.text(0, "NAME", name, error))
                                      return nullptr;
                                  return std::make_unique<OpenScreenCommand>(name);
                              },
                              nullptr});
}
