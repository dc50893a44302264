/*
 * Parses play-script lines, checks their arguments, holds the table of script commands by name,
 * and provides the frame-counting expectation command. A line is split once into name, arguments
 * and raw rest. Factories then pull typed arguments out by index, and each check writes a one-line
 * error naming the argument. The table is built once on first use, and its constructor registers
 * every command group, so find and names see them all. WithinCommand retries a check once per
 * frame until it holds or its frame budget runs out.
 */
#include "app/ScriptCommand.h"

#include "app/ScriptPlayer.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

} // namespace

// Walks the text token by token: it skips blanks, then reads either a quoted token or a run of
// non-blanks. The first token becomes the name and every later one an argument.
bool ScriptLine::split(const std::string& text, int number, ScriptLine& out, std::string& error)
{
    out = ScriptLine();
    out.number = number;
    size_t i = 0;
    bool first = true;
    while (true)
    {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        if (i >= text.size())
            break;
        // Set once, at the first argument: from its first character to the last non-blank, with
        // quotes and escapes left as typed. For `push {"a": 1}`, rest is `{"a": 1}` while args
        // holds `{"a":` and `1}`.
        if (!first && out.rest.empty() && out.args.empty())
        {
            // This cannot come back npos, because text[i] is known not to be blank.
            size_t end = text.find_last_not_of(" \t\r");
            out.rest = text.substr(i, end + 1 - i);
        }
        std::string token;
        if (text[i] == '"')
        {
            ++i;
            bool closed = false;
            while (i < text.size())
            {
                const char c = text[i++];
                if (c == '\\' && i < text.size() && (text[i] == '"' || text[i] == '\\'))
                    token += text[i++];
                else if (c == '"')
                {
                    closed = true;
                    break;
                }
                else
                    token += c;
            }
            if (!closed)
            {
                error = "unterminated quote";
                return false;
            }
        }
        else
        {
            while (i < text.size() && !isBlank(text[i]))
                token += text[i++];
        }
        // An empty quoted token "" still counts as a token, so a later argument may be empty;
        // text() then reports it as missing.
        if (first)
            out.name = token;
        else
            out.args.push_back(token);
        first = false;
    }
    return true;
}

bool ScriptLine::decimal(size_t index, const char* what, float& out, std::string& error) const
{
    if (index >= args.size())
    {
        error = std::string("missing ") + what;
        return false;
    }
    const std::string& arg = args[index];
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(arg.c_str(), &end);
    // Rejects empty text, out-of-range values (errno set), trailing characters such as "1.5x", and
    // inf or nan, which strtod accepts as words.
    if (arg.empty() || errno != 0 || *end != '\0' || !std::isfinite(value))
    {
        error = std::string(what) + " is not a number: " + arg;
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

bool ScriptLine::count(size_t index, const char* what, int& out, std::string& error) const
{
    if (index >= args.size())
    {
        error = std::string("missing ") + what;
        return false;
    }
    const std::string& arg = args[index];
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(arg.c_str(), &end, 10);
    // Accepts 0 to 1000000000 in base 10, and "-1", "12a" and "" fail. The upper bound keeps the
    // cast to int below in range.
    if (arg.empty() || errno != 0 || *end != '\0' || value < 0 || value > 1000000000L)
    {
        error = std::string(what) + " is not a whole number of 0 or more: " + arg;
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

bool ScriptLine::text(size_t index, const char* what, std::string& out, std::string& error) const
{
    // An empty argument, such as a quoted "", counts as missing.
    if (index >= args.size() || args[index].empty())
    {
        error = std::string("missing ") + what;
        return false;
    }
    out = args[index];
    return true;
}

bool ScriptLine::argumentCount(size_t least, size_t most, std::string& error) const
{
    if (args.size() < least || args.size() > most)
    {
        // With least 2, most 3 and one argument given, the message reads "takes 2 to 3 arguments,
        // got 1".
        error = least == most ? "takes " + std::to_string(least) + " argument(s)"
                              : "takes " + std::to_string(least) + " to " + std::to_string(most) + " arguments";
        error += ", got " + std::to_string(args.size());
        return false;
    }
    return true;
}

ScriptCommandTable& ScriptCommandTable::instance()
{
    // Built on the first call; a function-local static is initialised exactly once, even across
    // threads.
    static ScriptCommandTable table;
    return table;
}

ScriptCommandTable::ScriptCommandTable()
{
    // Because add replaces entries, a group registered later wins over an earlier one for any name
    // both use.
    registerStartupScriptCommands(*this);
    registerPlayCheckScriptCommands(*this);
    registerDialogScriptCommands(*this);
    registerStoreScriptCommands(*this);
    registerPinchScriptCommands(*this);
    registerMusicScriptCommands(*this);
    registerFrameScriptCommands(*this);
    registerSessionScriptCommands(*this);
    registerLayoutScriptCommands(*this);
}

void ScriptCommandTable::add(const std::string& name, Entry entry)
{
    // Assigning replaces any earlier entry of the same name.
    m_entries[name] = std::move(entry);
}

const ScriptCommandTable::Entry* ScriptCommandTable::find(const std::string& name) const
{
    auto found = m_entries.find(name);
    return found == m_entries.end() ? nullptr : &found->second;
}

std::vector<std::string> ScriptCommandTable::names() const
{
    std::vector<std::string> result;
    // std::map iterates in key order, so the names come out sorted.
    for (const auto& entry : m_entries)
        result.push_back(entry.first);
    return result;
}

namespace
{

class WithinCommand : public ScriptCommand
{
public:
    WithinCommand(int within, std::function<bool(std::string& got)> check, std::string expected)
        : m_within(within), m_check(std::move(check)), m_expected(std::move(expected))
    {
    }

    // The check is tried before anything else, so one that already holds finishes before the
    // current frame with no waiting.
    Step run(ScriptPlayer& player) override
    {
        std::string got;
        if (m_check(got))
            return Step::DONE;
        // With a within of 2: runs 1 and 2 answer NEXT_FRAME, and run 3 fails. The check is tried
        // three times in all, now and on two later frames. A within of 0 fails on the first miss.
        if (m_calls++ < m_within)
            return Step::NEXT_FRAME;
        player.fail(m_expected, got);
        return Step::DONE;
    }

private:
    int m_within;
    std::function<bool(std::string&)> m_check;
    std::string m_expected;
    int m_calls = 0;
};

} // namespace

bool readWithin(const ScriptLine& line, size_t index, int& out, std::string& error)
{
    out = 0;
    // A missing argument is allowed and leaves 0; one that is present must pass count().
    return index >= line.args.size() || line.count(index, "WITHIN", out, error);
}

std::unique_ptr<ScriptCommand> expectWithin(int within, std::function<bool(std::string& got)> check,
                                            std::string expected)
{
    return std::make_unique<WithinCommand>(within, std::move(check), std::move(expected));
}
