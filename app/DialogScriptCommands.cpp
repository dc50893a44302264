// The play-script commands that answer the engine's alerts and type into
// their text fields.
#include "engine/core/IMEDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/ui/alerts/AlertTextField.h"
#include "engine/ui/alerts/DVLAlertController.h"
#include "engine/ui/alerts/DVLAlertManager.h"

#include "app/ScriptCommand.h"
#include "app/ScriptPlayer.h"

#include <memory>
#include <string>
#include <utility>

namespace
{

/// Taps a part of the alert shown last (a button or a text field, by its
/// index): the finger goes down on its centre, comes up a frame later, and
/// one more frame runs so the game has reacted.
class AlertTapCommand : public ScriptCommand
{
public:
    // `field` picks a text field rather than a button.
    AlertTapCommand(int index, bool field) : m_index(index), m_field(field) {}

    Step run(ScriptPlayer& player) override
    {
        // Called once a frame. The first call presses, the second lifts the finger, and the third
        // ends the command, so the game gets a frame after the lift.
        switch (m_calls++)
        {
        case 0:
        {
            // Only the alert on top of the manager is tapped; with none shown the play fails at
            // once.
            engine::DVLAlertController* alert = engine::DVLAlertManager::sharedManager()->top();
            if (!alert)
            {
                player.fail("an alert", "no alert shown");
                return Step::DONE;
            }
            engine::Node* target = m_field ? field(alert) : alert->getButton(m_index);
            if (!target)
            {
                // The failure names what was asked and what the alert has, such as "button 3 of
                // the alert" against "2 buttons".
                const size_t fields = alert->textFields() ? alert->textFields()->size() : 0;
                player.fail((m_field ? "text field " : "button ") + std::to_string(m_index) + " of the alert",
                            m_field ? std::to_string(fields) + " text fields"
                                    : std::to_string(alert->actions().size()) + " buttons");
                return Step::DONE;
            }
            const engine::Size& size = target->getContentSize();
            // The centre is kept, so the lift lands on the same point as the press even if the
            // alert moves in between.
            m_centre = target->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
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
    // Null when `m_index` is past the last text field or the field has no parent, so the caller
    // reports it as missing.
    engine::Node* field(engine::DVLAlertController* alert) const
    {
        const auto* fields = alert->textFields();
        if (!fields || m_index >= static_cast<int>(fields->size()))
            return nullptr;
        engine::AlertTextField* found = (*fields)[static_cast<size_t>(m_index)].get();
        // Only a field on screen can be tapped.
        return found->getParent() ? found : nullptr;
    }

    int m_index;
    bool m_field;
    // Counts the calls to run; its value picks the step.
    int m_calls = 0;
    engine::Vec2 m_centre;
};

/// Types into the text field that has the keyboard, as the platform's
/// keyboard does: text one character at a time, or a key (delete or
/// return) COUNT times; then a frame runs.
class TypeCommand : public ScriptCommand
{
public:
    enum class Key
    {
        NONE,
        DELETE_BACKWARD,
        RETURN,
    };

    // With `key` NONE, `text` is typed. Any other key is sent `count` times, and the text is
    // empty.
    TypeCommand(std::string text, Key key, int count) : m_text(std::move(text)), m_key(key), m_count(count) {}

    Step run(ScriptPlayer& player) override
    {
        // Everything is typed in the first call; the second call ends the command, so exactly one
        // frame runs in between.
        if (m_typed)
            return Step::DONE;
        m_typed = true;
        engine::IMEDispatcher* keyboard = engine::IMEDispatcher::sharedDispatcher();
        // Text goes only to the delegate attached to the dispatcher, the field holding the
        // keyboard; with none the play fails.
        if (!keyboard->getAttachedDelegate())
        {
            player.fail("a text field with the keyboard", "none");
            return Step::DONE;
        }
        // Return is inserted as a newline character. A count of 0 sends no key at all.
        for (int i = 0; i < m_count; ++i)
        {
            if (m_key == Key::DELETE_BACKWARD)
                keyboard->dispatchDeleteBackward();
            else if (m_key == Key::RETURN)
                keyboard->dispatchInsertText("\n", 1);
        }
        for (size_t i = 0; i < m_text.size();)
        {
            // One UTF-8 character at a time; a stray byte goes alone, for the field to refuse.
            size_t end = i + 1;
            // Continuation bytes (10xxxxxx) stay with the byte before them, so "é", sent as C3 A9,
            // goes in as one two-byte insert.
            while (end < m_text.size() && (static_cast<unsigned char>(m_text[end]) & 0xC0) == 0x80)
                ++end;
            keyboard->dispatchInsertText(m_text.data() + i, end - i);
            i = end;
        }
        return Step::NEXT_FRAME;
    }

private:
    std::string m_text;
    Key m_key;
    int m_count;
    bool m_typed = false;
};

// The table entry shared by dialog and dialog-field: one INDEX argument, read by the line's count
// parser. The third member stays null.
ScriptCommandTable::Entry alertTapEntry(const char* usage, bool field)
{
    return {usage,
            [field](const ScriptLine& line, std::string& error) -> std::unique_ptr<ScriptCommand>
            {
                int index = 0;
                if (!line.argumentCount(1, 1, error) || !line.count(0, "INDEX", index, error))
                    return nullptr;
                return std::make_unique<AlertTapCommand>(index, field);
            },
            nullptr};
}

} // namespace

// Each factory returns null with `error` set when its line is malformed, so a bad script is
// refused before it runs.
void registerDialogScriptCommands(ScriptCommandTable& table)
{
    table.add("dialog", alertTapEntry("dialog INDEX", false));
    table.add("dialog-field", alertTapEntry("dialog-field INDEX", true));
    table.add("type", {"type TEXT",
                       [](const ScriptLine& line, std::string& error) -> std::unique_ptr<ScriptCommand>
                       {
                           std::string text;
                           if (!line.argumentCount(1, 1, error) || !line.text(0, "TEXT", text, error))
                               return nullptr;
                           return std::make_unique<TypeCommand>(text, TypeCommand::Key::NONE, 0);
                       },
                       nullptr});
    table.add("type-key", {"type-key delete|return [COUNT]",
                           [](const ScriptLine& line, std::string& error) -> std::unique_ptr<ScriptCommand>
                           {
                               if (!line.argumentCount(1, 2, error))
                                   return nullptr;
                               TypeCommand::Key key = TypeCommand::Key::NONE;
                               // The key word must match exactly; any other word, such as "enter",
                               // is refused and quoted back.
                               if (line.args[0] == "delete")
                                   key = TypeCommand::Key::DELETE_BACKWARD;
                               else if (line.args[0] == "return")
                                   key = TypeCommand::Key::RETURN;
                               else
                               {
                                   error = "KEY must be delete or return, got '" + line.args[0] + "'";
                                   return nullptr;
                               }
                               // COUNT is optional and defaults to one press.
                               int count = 1;
                               if (line.args.size() > 1 && !line.count(1, "COUNT", count, error))
                                   return nullptr;
                               return std::make_unique<TypeCommand>("", key, count);
                           },
                           nullptr});
}
