#pragma once

namespace engine
{
class Node;
class Scene;
} // namespace engine

class MessageLayer;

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
    /// Opens the message popup of `type` over `opener`; null (nothing added) when it cannot be made.
    static MessageLayer* openMessage(engine::Node* opener, int type, int z);
    /// Whether `opener`'s popup is a message popup.
    static bool isMessageOpen(engine::Node* opener);
};
