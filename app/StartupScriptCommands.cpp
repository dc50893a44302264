// The play-script commands of the application shell: input, waiting,
// screenshots, scene and log expectations, the life cycle and pushes.
#include "engine/core/ApplicationProtocol.h"
#include "engine/json/Json.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventKeyboard.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

#include "app/ScriptCommand.h"
#include "app/ScriptPlayer.h"

#include <cxxabi.h> // Required for: abi::__cxa_demangle()

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace
{

using Step = ScriptCommand::Step;
using engine::Vec2;

/// A command of a fixed list of phases, one frame apart.
class FunctionCommand : public ScriptCommand
{
public:
    // The body gets the call index, 0 on the first frame, and decides for each phase whether to
    // wait a frame or finish.
    explicit FunctionCommand(std::function<Step(ScriptPlayer&, int call)> body) : m_body(std::move(body)) {}
    Step run(ScriptPlayer& player) override { return m_body(player, m_calls++); }

private:
    std::function<Step(ScriptPlayer&, int)> m_body;
    int m_calls = 0;
};

// Shorthand that every parser below uses to build its command.
std::unique_ptr<ScriptCommand> make(std::function<Step(ScriptPlayer&, int)> body)
{
    return std::make_unique<FunctionCommand>(std::move(body));
}

// Reads X and then Y from two consecutive arguments starting at index; the first failure stops the
// reading and leaves its error.
bool point(const ScriptLine& line, size_t index, Vec2& out, std::string& error)
{
    return line.decimal(index, "X", out.x, error) && line.decimal(index + 1, "Y", out.y, error);
}

} // namespace

// Uses the dynamic type, so node must not be null. The name is demangled through the Itanium ABI,
// with the mangled name kept if that fails. The buffer __cxa_demangle returns is malloc'ed, hence
// std::free.
std::string nodeClassName(const engine::Node* node)
{
    const char* mangled = typeid(*node).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name;
}

namespace
{

// "game::MenuLayer" gives "MenuLayer"; a name with no "::" is returned as is.
std::string unqualified(const std::string& name)
{
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

struct KeyName
{
    const char* name;
    engine::EventKeyboard::KeyCode code;
};

// Only the named keys; single letters and digits are mapped by arithmetic in keyCode.
const KeyName kKeys[] = {
    {"back", engine::EventKeyboard::KeyCode::KEY_BACK},
    {"menu", engine::EventKeyboard::KeyCode::KEY_MENU},
    {"enter", engine::EventKeyboard::KeyCode::KEY_ENTER},
    {"space", engine::EventKeyboard::KeyCode::KEY_SPACE},
    {"left", engine::EventKeyboard::KeyCode::KEY_LEFT_ARROW},
    {"right", engine::EventKeyboard::KeyCode::KEY_RIGHT_ARROW},
    {"up", engine::EventKeyboard::KeyCode::KEY_UP_ARROW},
    {"down", engine::EventKeyboard::KeyCode::KEY_DOWN_ARROW},
};

// Looks up named keys first, then maps a-z and 0-9 as offsets from KEY_A and KEY_0, so "c" gives
// KEY_A + 2. This relies on those codes running in sequence. Upper case and any other name return
// false.
bool keyCode(const std::string& name, engine::EventKeyboard::KeyCode& out)
{
    using KeyCode = engine::EventKeyboard::KeyCode;
    for (const KeyName& key : kKeys)
    {
        if (name == key.name)
        {
            out = key.code;
            return true;
        }
    }
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
    {
        out = static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_A) + (name[0] - 'a'));
        return true;
    }
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
    {
        out = static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_0) + (name[0] - '0'));
        return true;
    }
    return false;
}

// The event is a local, so the dispatch has to be done with it before this returns.
void dispatchKey(engine::EventKeyboard::KeyCode code, bool pressed)
{
    engine::EventKeyboard event(code, pressed);
    engine::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

/// A plain file name inside the output folder: no folders, no way out of it.
bool plainFileName(const std::string& name)
{
    // Rejects the empty name, any slash, "." and ".."; a leading dot such as ".hidden" is still
    // allowed.
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

/// The parser of an argument-less line that takes the application through one life-cycle step.
auto lifeCycleCommand(void (engine::ApplicationProtocol::*step)())
{
    // The returned parser rejects any argument. Its command calls the given member on the
    // registered app, if one exists, and ends on its first call.
    return [step](const ScriptLine& line, std::string& error) -> std::unique_ptr<ScriptCommand>
    {
        if (!line.argumentCount(0, 0, error))
            return nullptr;
        return make(
            [step](ScriptPlayer&, int)
            {
                if (auto* app = engine::ApplicationProtocol::getRegisteredInstance())
                    (app->*step)();
                return Step::DONE;
            });
    };
}

} // namespace

// Looks only at the first Layer child of the running scene, which passes when its node name, full
// class name or unqualified class name equals name. Otherwise got describes what runs, e.g. "scene
// 'MenuLayer' (node name 'menu')", "a transition", "no scene" or "a scene without a layer".
bool runningSceneIs(const std::string& name, std::string& got)
{
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene)
    {
        got = "no scene";
        return false;
    }
    if (dynamic_cast<engine::TransitionScene*>(scene))
    {
        got = "a transition";
        return false;
    }
    for (engine::Node* child : scene->getChildren())
    {
        if (!dynamic_cast<engine::Layer*>(child))
            continue;
        const std::string type = nodeClassName(child);
        if (name == child->getName() || name == type || name == unqualified(type))
            return true;
        got = "scene '" + unqualified(type) + "'";
        if (!child->getName().empty())
            got += " (node name '" + child->getName() + "')";
        return false;
    }
    got = "a scene without a layer";
    return false;
}

// The unqualified class of the first Layer child; empty with no scene, during a transition, or
// when no child is a layer.
std::string runningScreenName()
{
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene || dynamic_cast<engine::TransitionScene*>(scene))
        return {};
    for (engine::Node* child : scene->getChildren())
    {
        if (dynamic_cast<engine::Layer*>(child))
            return unqualified(nodeClassName(child));
    }
    return {};
}

namespace
{

// Touch down on call 0 and up on call 1. Call 2 returns DONE, so one frame runs after the release.
std::unique_ptr<ScriptCommand> parseTap(const ScriptLine& line, std::string& error)
{
    Vec2 at;
    if (!line.argumentCount(2, 2, error) || !point(line, 0, at, error))
        return nullptr;
    return make(
        [at](ScriptPlayer& player, int call)
        {
            if (call == 0)
                player.touchDown(at);
            else if (call == 1)
                player.touchUp(at);
            return call < 2 ? Step::NEXT_FRAME : Step::DONE;
        });
}

std::unique_ptr<ScriptCommand> parseDrag(const ScriptLine& line, std::string& error)
{
    Vec2 from;
    Vec2 to;
    int frames = 0;
    if (!line.argumentCount(5, 5, error) || !point(line, 0, from, error) || !point(line, 2, to, error) ||
        !line.count(4, "FRAMES", frames, error))
        return nullptr;
    if (frames < 1)
    {
        error = "FRAMES must be 1 or more";
        return nullptr;
    }
    return make(
        [from, to, frames](ScriptPlayer& player, int call)
        {
            // Moves are linear steps toward the end point. With frames 2: down at from on call 0,
            // halfway on call 1, at to on call 2, up on call 3 and DONE on call 4.
            if (call == 0)
                player.touchDown(from);
            else if (call <= frames)
                player.touchMove(from + (to - from) * (static_cast<float>(call) / frames));
            else if (call == frames + 1)
                player.touchUp(to);
            return call <= frames + 1 ? Step::NEXT_FRAME : Step::DONE;
        });
}

// With frames 3: down on call 0, nothing on calls 1 to 3, up on call 4 and DONE on call 5. With
// frames 0 the release comes on the very next frame.
std::unique_ptr<ScriptCommand> parseHold(const ScriptLine& line, std::string& error)
{
    Vec2 at;
    int frames = 0;
    if (!line.argumentCount(3, 3, error) || !point(line, 0, at, error) || !line.count(2, "FRAMES", frames, error))
        return nullptr;
    return make(
        [at, frames](ScriptPlayer& player, int call)
        {
            if (call == 0)
                player.touchDown(at);
            else if (call == frames + 1)
                player.touchUp(at);
            return call <= frames + 1 ? Step::NEXT_FRAME : Step::DONE;
        });
}

// Press and release go out in the same frame, and DONE comes on the call after, giving the game
// one frame to react.
std::unique_ptr<ScriptCommand> parseKey(const ScriptLine& line, std::string& error)
{
    engine::EventKeyboard::KeyCode code{};
    if (!line.argumentCount(1, 1, error))
        return nullptr;
    if (!keyCode(line.args[0], code))
    {
        error = "unknown key '" + line.args[0] + "'";
        return nullptr;
    }
    return make(
        [code](ScriptPlayer&, int call)
        {
            if (call == 0)
            {
                dispatchKey(code, true);
                dispatchKey(code, false);
                return Step::NEXT_FRAME;
            }
            return Step::DONE;
        });
}

std::unique_ptr<ScriptCommand> parseWait(const ScriptLine& line, std::string& error)
{
    int frames = 0;
    if (!line.argumentCount(1, 1, error) || !line.count(0, "FRAMES", frames, error))
        return nullptr;
    // With frames 3, calls 0, 1 and 2 wait and call 3 ends; frames 0 ends on the first call.
    return make([frames](ScriptPlayer&, int call) { return call < frames ? Step::NEXT_FRAME : Step::DONE; });
}

std::unique_ptr<ScriptCommand> parseScreenshot(const ScriptLine& line, std::string& error)
{
    std::string name;
    if (!line.argumentCount(1, 2, error) || !line.text(0, "NAME", name, error))
        return nullptr;
    // kNoLayoutCheck is the only second word accepted.
    if (line.args.size() == 2 && line.args[1] != kNoLayoutCheck)
    {
        error = "the second word may only be " + std::string(kNoLayoutCheck);
        return nullptr;
    }
    if (!plainFileName(name))
    {
        error = "NAME must be a plain file name: " + name;
        return nullptr;
    }
    // ".png" is appended unless the name already ends with it, e.g. "menu" becomes "menu.png".
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0)
        name += ".png";
    // The layout is checked when there is no opt-out word, and also despite it whenever
    // layoutReportPath() yields true.
    const bool checked = line.args.size() == 1 || layoutReportPath();
    return make(
        [name, checked](ScriptPlayer& player, int call)
        {
            // The first call requests the capture, and the layout check if wanted, for the coming
            // frame. The second call, after that frame, verifies that the file was written.
            if (call == 0)
            {
                player.captureNextFrame(name);
                if (checked)
                    player.checkLayoutOfNextFrame();
                return Step::NEXT_FRAME;
            }
            std::string problem;
            if (!player.captureWritten(problem))
                player.fail("screenshot " + name, problem.empty() ? "no frame drawn" : problem);
            else if (checked)
                judgeLayout(player, "screenshot " + name);
            return Step::DONE;
        });
}

std::unique_ptr<ScriptCommand> parseExpectScene(const ScriptLine& line, std::string& error)
{
    std::string name;
    int frames = 0;
    // readWithin reads the optional second argument into frames; expectWithin builds a command
    // that polls runningSceneIs under that limit.
    if (!line.argumentCount(1, 2, error) || !line.text(0, "NAME", name, error) || !readWithin(line, 1, frames, error))
        return nullptr;
    return expectWithin(
        frames, [name](std::string& got) { return runningSceneIs(name, got); }, "scene '" + name + "'");
}

std::unique_ptr<ScriptCommand> parseExpectLog(const ScriptLine& line, std::string& error)
{
    std::string text;
    int frames = 0;
    if (!line.argumentCount(1, 2, error) || !line.text(0, "TEXT", text, error) || !readWithin(line, 1, frames, error))
        return nullptr;
    return make(
        [text, frames](ScriptPlayer& player, int call)
        {
            // Checked before the frame limit, so a line already logged passes on the first call
            // even with frames 0. On timeout the last log line is reported.
            if (player.takeLogLine(text))
                return Step::DONE;
            if (call < frames)
                return Step::NEXT_FRAME;
            player.fail("a log line with '" + text + "'", player.lastLogLine());
            return Step::DONE;
        });
}

std::unique_ptr<ScriptCommand> parsePush(const ScriptLine& line, std::string& error)
{
    // rest is the raw text after the command word. It is parsed only to confirm one JSON object,
    // and the original text is what gets sent.
    engine::Json* json = line.rest.empty() ? nullptr : engine::Json_parse(line.rest.c_str());
    const bool object = json && json->type == engine::Json_Object;
    engine::Json_dispose(json);
    if (!object)
    {
        error = "JSON must be one object";
        return nullptr;
    }
    return make(
        [payload = line.rest](ScriptPlayer& player, int)
        {
            player.sendPush(payload);
            return Step::DONE;
        });
}

} // namespace

void registerStartupScriptCommands(ScriptCommandTable& table)
{
    // Input commands let one frame run after their last event, so the game
    // has reacted when the next line runs.
    table.add("tap", {"tap X Y", parseTap, nullptr});
    table.add("drag", {"drag X1 Y1 X2 Y2 FRAMES", parseDrag, nullptr});
    table.add("hold", {"hold X Y FRAMES", parseHold, nullptr});
    table.add("key", {"key NAME (back, menu, enter, space, left, right, up, down, a-z, 0-9)", parseKey, nullptr});
    table.add("wait", {"wait FRAMES", parseWait, nullptr});

    // The layout check runs on the same frame unless the line ends in the opt-out word.
    table.add("screenshot", {"screenshot NAME [no-layout-check]", parseScreenshot, nullptr});
    table.add("expect-scene", {"expect-scene NAME [WITHIN]", parseExpectScene, nullptr});
    table.add("expect-log", {"expect-log TEXT [WITHIN]", parseExpectLog, nullptr});

    // Both commands share lifeCycleCommand and differ only in which application member they call.
    table.add("background",
              {"background", lifeCycleCommand(&engine::ApplicationProtocol::applicationDidEnterBackground), nullptr});
    table.add("foreground",
              {"foreground", lifeCycleCommand(&engine::ApplicationProtocol::applicationWillEnterForeground), nullptr});

    table.add("push", {"push JSON", parsePush, nullptr});

    // Declared for the whole play, start-up included.
    table.add("allow-warning", {"allow-warning TEXT",
                                [](const ScriptLine& line, std::string& error) -> std::unique_ptr<ScriptCommand>
                                {
                                    if (line.rest.empty())
                                        error = "missing TEXT";
                                    return nullptr;
                                },
                                [](const ScriptLine& line, ScriptPlayer& player)
                                { player.allowWarning(line.args.size() == 1 ? line.args[0] : line.rest); }});
}
