// The play-script commands that check what the player hears, reads and has
// saved, and the hard stop: expect-sound, expect-text, expect-save, kill.
#include "engine/core/FileUtils.h"
#include "engine/core/UserDefault.h"
#include "engine/core/Value.h"
#include "engine/scene/Director.h"
#include "engine/scene/LabelProtocol.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/actions/ScaleTo.h"
#include "engine/scene/actions/Sequence.h"

#include "app/ScriptCommand.h"
#include "app/ScriptPlayer.h"
#include "game/data/DataFiles.h"
#include "game/screens/MessageLayer.h"
#include "game/screens/PlayedSounds.h"
#include "game/screens/ScreenRegistry.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

using Step = ScriptCommand::Step;

// Sounds ------------------------------------------------------------------

struct HeardSound
{
    std::string name;
    float volume;
};

/// Every effect and voice started since the first script line that checks
/// sounds was read; a match moves past the matched sound.
struct SoundRecord
{
    // Sounds in the order PlayedSounds reported them; nothing is ever removed.
    std::vector<HeardSound> heard;
    // Index of the first sound a later match may use; sounds before it are used up or skipped.
    size_t cursor = 0;

    // A function-local static: one record for the whole process, built on first use.
    static SoundRecord& instance()
    {
        static SoundRecord record;
        return record;
    }

    // Called for each expect-sound line as it is read. Sounds played before the first call are
    // never recorded. The lambda captures the static record, which outlives every call.
    void listen()
    {
        PlayedSounds::setListener([this](const std::string& name, float volume) { heard.push_back({name, volume}); });
    }

    // Searches from the cursor for the first sound with this name, and this volume within 0.001
    // unless any volume is allowed. A match moves the cursor past it, skipping unmatched sounds
    // before it. With heard [click, coin, click] and cursor 0, taking click sets cursor 1. The
    // next click sets cursor 3, and a third one fails.
    bool take(const std::string& name, bool anyVolume, float volume, std::string& got)
    {
        for (size_t i = cursor; i < heard.size(); ++i)
        {
            if (heard[i].name == name && (anyVolume || std::fabs(heard[i].volume - volume) < 0.001f))
            {
                cursor = i + 1;
                return true;
            }
        }
        // On failure got lists every sound still after the cursor, e.g. "coin 0.50, click 1.00".
        got.clear();
        for (size_t i = cursor; i < heard.size(); ++i)
        {
            char volumeText[32];
            std::snprintf(volumeText, sizeof(volumeText), " %.2f", static_cast<double>(heard[i].volume));
            got += (got.empty() ? "" : ", ") + heard[i].name + volumeText;
        }
        if (got.empty())
            got = "no sound since the last match";
        return false;
    }
};

// Texts -------------------------------------------------------------------

bool shownWith(const engine::Node* node, bool parentsVisible, const std::string& text, std::string& seen)
{
    // An invisible node hides its whole subtree. Children are therefore visited with true, since
    // reaching them means every parent was visible.
    if (!parentsVisible || !node->isVisible())
        return false;
    if (const auto* label = dynamic_cast<const engine::LabelProtocol*>(node))
    {
        const std::string shown = label->getString();
        // A transparent or empty label is neither matched nor listed, but its children are still
        // searched.
        if (node->getDisplayedOpacity() > 0 && !shown.empty())
        {
            // Substring match: "Score" is found in "Score: 10".
            if (shown.find(text) != std::string::npos)
                return true;
            // The limit is checked before appending, so the list can pass 200 characters by one
            // label.
            if (seen.size() < 200)
                seen += (seen.empty() ? "'" : ", '") + shown + "'";
        }
    }
    for (const engine::Node* child : node->getChildren())
    {
        if (shownWith(child, true, text, seen))
            return true;
    }
    return false;
}

/// Whether a visible label of the running scene or the notification node
/// shows `text`; `got` lists the texts shown otherwise.
bool textShown(const std::string& text, std::string& got)
{
    engine::Director* director = engine::Director::getInstance();
    std::string seen;
    // The running scene first, then the notification node drawn above it; a null root is skipped.
    for (const engine::Node* root : {static_cast<const engine::Node*>(director->getRunningScene()),
                                     static_cast<const engine::Node*>(director->getNotificationNode())})
    {
        if (root && shownWith(root, true, text, seen))
            return true;
    }
    // got is only written on failure.
    got = seen.empty() ? "no visible text" : seen;
    return false;
}

// Saves -------------------------------------------------------------------

bool numberText(const std::string& text, double& out)
{
    // Accepts only text strtod reads whole, without a range error, to a finite number. "3.5"
    // passes; "3.5x", "" and "inf" do not.
    char* end = nullptr;
    errno = 0;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && errno == 0 && *end == '\0' && std::isfinite(out);
}

bool savedValueIs(const engine::Value& value, const std::string& expected)
{
    using Type = engine::Value::Type;
    const Type type = value.getType();
    double number = 0;
    // Saved numbers are compared as numbers with a relative tolerance of 1e-6, or 1e-6 absolute
    // below magnitude 1. Saved 100 passes "100.00005", since the difference 5e-5 is within 1e-4.
    // Anything else, or a VALUE that is no number, is compared by its string form.
    if ((type == Type::INTEGER || type == Type::FLOAT || type == Type::DOUBLE) && numberText(expected, number))
        return std::fabs(value.asDouble() - number) <= 1e-6 * std::max(1.0, std::fabs(number));
    return value.asString() == expected;
}

/// Whether the record file on disk holds `key` with `expected`; `got` says
/// what it holds otherwise.
bool savedAs(const std::string& record, const std::string& key, const std::string& expected, std::string& got)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The settings store is a record of its own beside the game's records.
    const std::string path =
        record == "UserDefault" ? engine::UserDefault::getInstance()->getStorePath() : DataFiles::recordPath(record);
    if (!files->isFileExist(path))
    {
        got = "no file " + path;
        return false;
    }
    const engine::ValueMap map = files->getValueMapFromFile(path);
    const auto found = map.find(key);
    if (found == map.end())
    {
        // An empty map cannot tell an empty record from an unreadable one, so both get the same
        // text.
        got = map.empty() ? "an empty or unreadable record" : "no key " + key;
        return false;
    }
    if (savedValueIs(found->second, expected))
        return true;
    const engine::Value::Type type = found->second.getType();
    // NONE and every type from VECTOR on in the enum order are not shown as text.
    got = type == engine::Value::Type::NONE || type >= engine::Value::Type::VECTOR
              ? std::string("a value that is no number, flag or text")
              : "'" + found->second.asString() + "'";
    return false;
}

/// Ends the process as a kill would: nothing more runs, no background
/// sequence, no save, no teardown. Reached only when every line before it passed.
class KillCommand : public ScriptCommand
{
public:
    Step run(ScriptPlayer& player) override
    {
        // Prints the pass line and flushes both streams by hand, because _Exit ends the process
        // without flushing stdio or running exit handlers. The exit status is 0.
        std::printf("game: %s passed up to its kill at line %d\n", player.getFileName().c_str(),
                    player.getCurrentLine());
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(0);
    }
};

/// Replaces the running scene with a screen by class name, then lets one
/// frame put it on stage.
class OpenCommand : public ScriptCommand
{
public:
    explicit OpenCommand(std::string screen) : m_screen(std::move(screen)) {}

    Step run(ScriptPlayer& player) override
    {
        // The first call opens the screen and waits a frame for it to go on stage; the next call
        // finishes.
        if (m_opened)
            return Step::DONE;
        m_opened = true;
        // Checked again when run, although parsing already checked the name; a missing screen
        // fails the play instead of replacing the scene.
        if (!ScreenRegistry::has(m_screen))
        {
            player.fail("a screen named " + m_screen, "no such screen");
            return Step::DONE;
        }
        engine::Director::getInstance()->replaceScene(ScreenRegistry::createScene(m_screen));
        return Step::NEXT_FRAME;
    }

private:
    std::string m_screen;
    bool m_opened = false;
};

/// Shows a message popup over the running screen the way its openers do
/// (holder tagged 900 over the screen's layer, the popup growing in), so
/// plays can look at every type; then lets the popup settle.
class MessageCommand : public ScriptCommand
{
public:
    explicit MessageCommand(int type) : m_type(type) {}

    Step run(ScriptPlayer&) override
    {
        if (m_shown)
            return Step::DONE;
        m_shown = true;
        engine::Node* screen = engine::Director::getInstance()->getRunningScene();
        if (!screen)
            return Step::DONE;
        // The popup goes over the first Layer child of the scene, or over the scene itself when it
        // has none.
        for (engine::Node* child : screen->getChildren())
        {
            if (dynamic_cast<engine::Layer*>(child))
            {
                screen = child;
                break;
            }
        }
        // A local copy, since MessageLayer::create takes the type by pointer.
        int type = m_type;
        if (MessageLayer* popup = MessageLayer::create(&type))
        {
            engine::Scene* holder = engine::Scene::create();
            holder->addChild(popup);
            // z-order 200 and tag 900, as in the class comment.
            screen->addChild(holder, 200, 900);
            popup->setScale(0.8f);
            // Grows from 0.8 to 1.1 over 0.07 s, then back to 1.0 over 0.07 s.
            popup->runAction(engine::Sequence::create(engine::ScaleTo::create(0.07f, 1.1f),
                                                      engine::ScaleTo::create(0.07f, 1.0f), nullptr));
        }
        // The next call returns DONE, one frame later.
        return Step::NEXT_FRAME;
    }

private:
    int m_type;
    bool m_shown = false;
};

bool plainName(const std::string& name)
{
    // Rejects empty names, any '/', "." and "..", so the name cannot add a directory to the record
    // path.
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

} // namespace

void registerPlayCheckScriptCommands(ScriptCommandTable& table)
{
    table.add("expect-sound", {"expect-sound NAME [VOLUME] [WITHIN]",
                               [](const ScriptLine& line, std::string& error) -> std::unique_ptr<ScriptCommand>
                               {
                                   std::string name;
                                   float volume = 0;
                                   int frames = 0;
                                   if (!line.argumentCount(1, 3, error) || !line.text(0, "NAME", name, error))
                                       return nullptr;
                                   // One argument means any volume. WITHIN is always the third
                                   // argument, so a frame allowance needs a VOLUME before it.
                                   const bool anyVolume = line.args.size() < 2;
                                   if (!anyVolume && !line.decimal(1, "VOLUME", volume, error))
                                       return nullptr;
                                   if (!readWithin(line, 2, frames, error))
                                       return nullptr;
                                   // Recording starts when the line is read, not when it runs, so
                                   // sounds from the lines before it count.
                                   SoundRecord::instance().listen();
                                   std::string expected = "sound '" + name + "'";
                                   // Uses VOLUME as typed, so the failure text shows "0.5" rather
                                   // than a reformatted float.
                                   if (!anyVolume)
                                       expected += " at volume " + line.args[1];
                                   return expectWithin(
                                       frames,
                                       [=](std::string& got)
                                       { return SoundRecord::instance().take(name, anyVolume, volume, got); },
                                       expected);
                               },
                               nullptr});

    table.add("expect-text", {"expect-text TEXT [WITHIN]",
                              [](const ScriptLine& line, std::string& error) -> std::unique_ptr<ScriptCommand>
                              {
                                  std::string text;
                                  int frames = 0;
                                  if (!line.argumentCount(1, 2, error) || !line.text(0, "TEXT", text, error) ||
                                      !readWithin(line, 1, frames, error))
                                      return nullptr;
                                  return expectWithin(
                                      frames, [text](std::string& got) { return textShown(text, got); },
                                      "a visible text with '" + text + "'");
                              },
                              nullptr});

    table.add("expect-save", {"expect-save RECORD KEY VALUE",
                              [](const ScriptLine& line, std::string& error) -> std::unique_ptr<ScriptCommand>
                              {
                                  std::string record;
                                  std::string key;
                                  if (!line.argumentCount(3, 3, error) || !line.text(0, "RECORD", record, error) ||
                                      !line.text(1, "KEY", key, error))
                                      return nullptr;
                                  if (!plainName(record))
                                  {
                                      error = "RECORD must be a plain record name: " + record;
                                      return nullptr;
                                  }
                                  // VALUE stays raw text; savedValueIs decides whether to read it
                                  // as a number.
                                  const std::string value = line.args[2];
                                  return expectWithin(
                                      0, [=](std::string& got) { return savedAs(record, key, value, got); },
                                      record + " " + key + " = '" + value + "' on disk");
                              },
                              nullptr});

    // Starts a play on a given screen (or its stand-in) without going there
    // through the title: the screens' own plays begin with it.
    table.add("open", {"open SCREEN",
                       [](const ScriptLine& line, std::string& error) -> std::unique_ptr<ScriptCommand>
                       {
                           std::string screen;
                           if (!line.argumentCount(1, 1, error) || !line.text(0, "SCREEN", screen, error))
                               return nullptr;
                           // The game registers its screens before it reads a play: a typo stops the play
                           // before it starts.
                           if (!ScreenRegistry::has(screen))
                           {
                               error = "the game has no screen named " + screen;
                               return nullptr;
                           }
                           return std::make_unique<OpenCommand>(screen);
                       },
                       nullptr});

    table.add("message", {"message TYPE",
                          [](const ScriptLine& line, std::string& error) -> std::unique_ptr<ScriptCommand>
                          {
                              int type = 0;
                              // TYPE must parse as a count; its value goes to MessageLayer::create
                              // unchecked here.
                              if (!line.argumentCount(1, 1, error) || !line.count(0, "TYPE", type, error))
                                  return nullptr;
                              return std::make_unique<MessageCommand>(type);
                          },
                          nullptr});

    table.add("kill", {"kill",
                       [](const ScriptLine& line, std::string& error) -> std::unique_ptr<ScriptCommand>
                       {
                           if (!line.argumentCount(0, 0, error))
                               return nullptr;
                           return std::make_unique<KillCommand>();
                       },
                       nullptr});
}
