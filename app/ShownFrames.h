#pragma once

#include "engine/core/Vec2.h"

#include <string>
#include <vector>

namespace engine
{
class Node;
}

/// The pictures on screen, named by the sprite frame or image file they
/// draw, so a play can tap "the start button" on every device profile.
///
/// A sprite counts when it and all its parents are visible, it is not faded
/// out and its centre lies on the visible screen. Its name is its sprite
/// frame's name in the frame cache, else the file name of its texture; a
/// nine-slice sprite is named after the picture it slices. Engine thread only.
class ShownFrames
{
public:
    struct Shown
    {
        std::string name;
        engine::Node* node = nullptr;
        /// The centre of the node, in design points (origin bottom left).
        engine::Vec2 center;
    };

    /// Every shown picture of `roots` (in drawing order each), topmost first.
    static std::vector<Shown> collect(const std::vector<engine::Node*>& roots);
    /// The same for the running scene and the notification node above it.
    static std::vector<Shown> collectOnStage();

    /// `nodes` in the order they are drawn: by local z, equal ones in the order given.
    static std::vector<engine::Node*> inDrawingOrder(const std::vector<engine::Node*>& nodes);

    /// The name a picture node is shown under (see above); empty for other nodes.
    static std::string pictureName(const engine::Node* node);

    /// Whether `pattern` names `name`: the same text, or, for a pattern
    /// ending in '*', a name starting with what precedes it.
    static bool matches(const std::string& pattern, const std::string& name);

    /// The `nth` (1 = topmost) shown picture that `pattern` names; null with
    /// `got` listing the names shown (each once, topmost first) otherwise.
    static const Shown* find(const std::vector<Shown>& shown, const std::string& pattern, int nth, std::string& got);
};
