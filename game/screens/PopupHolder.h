#pragma once

namespace engine
{
class Node;
class Scene;
} // namespace engine

/// The screens' popup pattern: the popup goes alone into a fresh scene node tagged 900 added to `opener`
/// at `z`, and pops in (scale 0.8, then 1.1 and 1.0 in steps of 0.07 s). Closing removes the child tagged
/// 900. Main thread only.
class PopupHolder
{
public:
    static constexpr int kTag = 900;
    /// Seconds the pop-in takes.
    static constexpr float kPopInSeconds = 0.14f;

    /// The holder, added to `opener`.
    static engine::Scene* open(engine::Node* opener, engine::Node* popup, int z);
    /// A stand-in for the shared message box of `type` until that box is on the screens: a plain notice
    /// layer named "MessageLayer" with the message's text.
    static engine::Node* createMessage(int type);
    /// Whether `opener`'s popup is such a message.
    static bool isMessageOpen(engine::Node* opener);
};
