#pragma once

#include "app/ScriptCommand.h"
#include "app/ScriptPlayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test
{

/// Makes the command of one script line through the command table; null (and a test failure) when it cannot.
inline std::unique_ptr<ScriptCommand> scriptCommand(const std::string& text)
{
    ScriptLine line;
    std::string error;
    EXPECT_TRUE(ScriptLine::split(text, 1, line, error)) << text;
    const ScriptCommandTable::Entry* entry = ScriptCommandTable::instance().find(line.name);
    EXPECT_NE(entry, nullptr) << text;
    if (!entry)
        return nullptr;
    std::unique_ptr<ScriptCommand> made = entry->make(line, error);
    EXPECT_NE(made, nullptr) << text << ": " << error;
    return made;
}

/// Runs one script line frame by frame as the player would (at most 100 frames, `eachFrame` between them): the
/// number of frames it waited, and the failure it recorded (empty when it passed).
inline std::pair<int, std::string> runScriptLine(const std::string& text,
                                                 const std::function<void()>& eachFrame = nullptr)
{
    ScriptPlayer player;
    std::vector<std::string> errors;
    EXPECT_TRUE(player.loadText("", "t.play", errors));
    std::unique_ptr<ScriptCommand> made = scriptCommand(text);
    if (!made)
        return {0, "not made"};
    int frames = 0;
    while (made->run(player) == ScriptCommand::Step::NEXT_FRAME && frames < 100)
    {
        ++frames;
        if (eachFrame)
            eachFrame();
    }
    return {frames, player.getFailure()};
}

} // namespace test
