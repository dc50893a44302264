// The play-script pinch: two fingers on a horizontal line through a centre,
// moving apart or together, as a player zooms.
#include "engine/core/Vec2.h"

#include "app/ScriptCommand.h"
#include "app/ScriptPlayer.h"

#include <memory>
#include <string>
#include <vector>

namespace
{

using Step = ScriptCommand::Step;
using Phase = ScriptPlayer::TouchPhase;

/// Fingers down FROM apart, FRAMES moves to TO apart, fingers up, then one
/// more frame so the game has reacted when the next line runs.
class PinchCommand : public ScriptCommand
{
public:
    PinchCommand(engine::Vec2 centre, float from, float to, int frames)
        : m_centre(centre), m_from(from), m_to(to), m_frames(frames)
    {
    }

    Step run(ScriptPlayer& player) override
    {
        // The call index drives the gesture. Call 0 puts both fingers down, calls 1..FRAMES move
        // them, and call FRAMES+1 lifts them. The call after that returns DONE. For example,
        // FRAMES 2 from 100 to 200 gives down at 100, moves at 150 and 200, up at 200, then DONE.
        const int call = m_calls++;
        if (call == 0)
            player.fingers(Phase::DOWN, at(m_from));
        else if (call <= m_frames)
            player.fingers(Phase::MOVE, at(m_from + (m_to - m_from) * static_cast<float>(call) / m_frames));
        else if (call == m_frames + 1)
            player.fingers(Phase::UP, at(m_to));
        // Every call up to the lift waits a frame, so the game reacts to the lift before the next
        // line runs.
        return call <= m_frames + 1 ? Step::NEXT_FRAME : Step::DONE;
    }

private:
    // Both fingers lie on the horizontal line through the centre, distance apart: centre (200,300)
    // with 100 gives (150,300) and (250,300).
    std::vector<engine::Vec2> at(float distance) const
    {
        return {m_centre - engine::Vec2(distance / 2.0f, 0.0f), m_centre + engine::Vec2(distance / 2.0f, 0.0f)};
    }

    engine::Vec2 m_centre;
    float m_from;
    float m_to;
    int m_frames;
    int m_calls = 0;
};

} // namespace

void registerPinchScriptCommands(ScriptCommandTable& table)
{
    table.add("pinch", {"pinch X Y FROM TO FRAMES",
                        [](const ScriptLine& line, std::string& error) -> std::unique_ptr<ScriptCommand>
                        {
                            engine::Vec2 centre;
                            float from = 0;
                            float to = 0;
                            int frames = 0;
                            if (!line.argumentCount(5, 5, error) || !line.decimal(0, "X", centre.x, error) ||
                                !line.decimal(1, "Y", centre.y, error) || !line.decimal(2, "FROM", from, error) ||
                                !line.decimal(3, "TO", to, error) || !line.count(4, "FRAMES", frames, error))
                                return nullptr;
                            // At least one move frame between down and up.
                            if (frames < 1)
                            {
                                error = "FRAMES must be 1 or more";
                                return nullptr;
                            }
                            // A distance of 0 would put both fingers on the centre point.
                            if (from <= 0 || to <= 0)
                            {
                                error = "finger distances must be above 0";
                                return nullptr;
                            }
                            return std::make_unique<PinchCommand>(centre, from, to, frames);
                        },
                        nullptr});
}
