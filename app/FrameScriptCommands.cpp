// The play-script taps aimed by picture rather than by point: tap-frame and
// hold-frame find the N-th topmost shown sprite drawn with a frame or image
// file, so one script serves every device profile.
#include "app/ScriptCommand.h"
#include "app/ScriptPlayer.h"
#include "app/ShownFrames.h"

#include <memory>
#include <string>

namespace
{

using Step = ScriptCommand::Step;

/// Finger down on the picture's centre, `frames` frames held, finger up,
/// then one frame for the game to react.
class FrameTouchCommand : public ScriptCommand
{
public:
    // `frames` is how long the finger stays down after the press frame; tap-frame passes 0.
    FrameTouchCommand(std::string pattern, int nth, int frames)
        : m_pattern(std::move(pattern)), m_nth(nth), m_frames(frames)
    {
    }

    Step run(ScriptPlayer& player) override
    {
        // With `frames` 0 the calls go down, up, done. With 3 they go down, three held frames, up
        // at call 4, done at call 5.
        const int call = m_calls++;
        if (call == 0)
        {
            std::string got;
            // The stage is searched at the press, so the picture is found where it lies then. The
            // point is kept for the lift.
            const std::vector<ShownFrames::Shown> shown = ShownFrames::collectOnStage();
            const ShownFrames::Shown* found = ShownFrames::find(shown, m_pattern, m_nth, got);
            if (!found)
            {
                // " #N" is added only past the topmost match, and `got` tells what was found
                // instead.
                player.fail("picture '" + m_pattern + "'" + (m_nth > 1 ? " #" + std::to_string(m_nth) : "") + " shown",
                            got);
                return Step::DONE;
            }
            m_at = found->center;
            player.touchDown(m_at);
        }
        else if (call == m_frames + 1)
            player.touchUp(m_at);
        return call <= m_frames + 1 ? Step::NEXT_FRAME : Step::DONE;
    }

private:
    std::string m_pattern;
    int m_nth;
    int m_frames;
    engine::Vec2 m_at;
    int m_calls = 0;
};

// Reads the optional N at `index`. When it is absent, N stays 1, the topmost match; 0 or less is
// refused.
bool readNth(const ScriptLine& line, size_t index, int& out, std::string& error)
{
    out = 1;
    if (index >= line.args.size())
        return true;
    if (!line.count(index, "N", out, error))
        return false;
    if (out < 1)
    {
        error = "N counts from 1 (the topmost)";
        return false;
    }
    return true;
}

} // namespace

void registerFrameScriptCommands(ScriptCommandTable& table)
{
    table.add("tap-frame", {"tap-frame NAME [N]",
                            [](const ScriptLine& line, std::string& error) -> std::unique_ptr<ScriptCommand>
                            {
                                std::string name;
                                int nth = 1;
                                if (!line.argumentCount(1, 2, error) || !line.text(0, "NAME", name, error) ||
                                    !readNth(line, 1, nth, error))
                                    return nullptr;
                                // Zero held frames makes a plain tap: the press in one frame, the
                                // lift in the next.
                                return std::make_unique<FrameTouchCommand>(name, nth, 0);
                            },
                            nullptr});

    table.add("hold-frame", {"hold-frame NAME FRAMES [N]",
                             [](const ScriptLine& line, std::string& error) -> std::unique_ptr<ScriptCommand>
                             {
                                 std::string name;
                                 int frames = 0;
                                 int nth = 1;
                                 if (!line.argumentCount(2, 3, error) || !line.text(0, "NAME", name, error) ||
                                     !line.count(1, "FRAMES", frames, error) || !readNth(line, 2, nth, error))
                                     return nullptr;
                                 // FRAMES comes before the optional N, so N sits at argument 2
                                 // here.
                                 return std::make_unique<FrameTouchCommand>(name, nth, frames);
                             },
                             nullptr});
}
