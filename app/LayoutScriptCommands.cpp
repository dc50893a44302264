// The layout check in plays: expect-clean-layout, and the check every
// screenshot line runs unless it opts out.
#include "app/ScriptCommand.h"
#include "app/ScriptPlayer.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Step = ScriptCommand::Step;

/// Asks for the check, lets one drawn frame run, then judges what it found.
class CleanLayoutCommand : public ScriptCommand
{
public:
    // The player calls run once per frame until it returns DONE. The first call asks for the next
    // drawn frame to be checked and returns NEXT_FRAME so that frame gets drawn. The second call
    // judges what the check found. Judging on the first call would find no checked frame.
    Step run(ScriptPlayer& player) override
    {
        if (m_calls++ == 0)
        {
            player.checkLayoutOfNextFrame();
            return Step::NEXT_FRAME;
        }
        judgeLayout(player, "expect-clean-layout");
        return Step::DONE;
    }

private:
    // Counts the calls to run: 0 means the check has not been asked for yet.
    int m_calls = 0;
};

} // namespace

// An empty LAYOUT_REPORT counts as unset, so problems then fail the play instead of going to a
// report.
const char* layoutReportPath()
{
    const char* path = std::getenv("LAYOUT_REPORT");
    return path && *path ? path : nullptr;
}

void judgeLayout(ScriptPlayer& player, const std::string& what)
{
    std::vector<std::string> problems;
    // layoutChecked returns false when no frame was checked since the request; that fails the
    // play.
    if (!player.layoutChecked(problems))
    {
        player.fail("the layout of a drawn frame checked", "no frame drawn");
        return;
    }
    if (problems.empty())
        return;
    const std::string screen = runningScreenName();
    // For example "a.play:12 expect-clean-layout on Title", or without " on ..." when no screen
    // name is known.
    const std::string where = player.getFileName() + ":" + std::to_string(player.getCurrentLine()) + " " + what +
                              (screen.empty() ? "" : " on " + screen);
    // With a report path, the problems are only logged and the play goes on. If the file cannot be
    // opened, nothing is written.
    if (const char* path = layoutReportPath())
    {
        // Appended whole lines: plays running side by side share the report.
        if (FILE* report = std::fopen(path, "a"))
        {
            for (const std::string& problem : problems)
                std::fprintf(report, "%s: %s\n", where.c_str(), problem.c_str());
            std::fclose(report);
        }
        return;
    }
    // Joins the problems with "; " into the failure's got text.
    std::string got;
    for (const std::string& problem : problems)
        got += (got.empty() ? "" : "; ") + problem;
    player.fail("a clean layout (" + what + (screen.empty() ? "" : " on " + screen) + ")", got);
}

void registerLayoutScriptCommands(ScriptCommandTable& table)
{
    table.add("expect-clean-layout", {"expect-clean-layout",
                                      [](const ScriptLine& line, std::string& error) -> std::unique_ptr<ScriptCommand>
                                      {
                                          if (!line.argumentCount(0, 0, error))
                                              return nullptr;
                                          return std::make_unique<CleanLayoutCommand>();
                                      },
                                      nullptr});
}
