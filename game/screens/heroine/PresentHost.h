#pragma once

namespace engine
{
class Label;
class Node;
class ProgressTimer;
} // namespace engine

/// What the gift popup needs of the heroine screen while that screen is on stage: its love gauge and labels,
/// the money it shows, the node the light particles fly in, its footer, and the notices that the popup
/// closed. The heroine screen registers itself with `setLive` and clears the registration when it goes away.
/// Main thread only.
class PresentHost
{
public:
    virtual ~PresentHost() = default;

    /// Null when no heroine screen is on stage.
    static PresentHost* getLive();
    static void setLive(PresentHost* host);

    /// May be null.
    virtual engine::ProgressTimer* getLoveGauge() = 0;
    /// May be null.
    virtual engine::Label* getLoveLabel() = 0;
    /// May be null.
    virtual engine::Label* getMoneyLabel() = 0;
    virtual int getMoney() = 0;
    virtual void setMoney(int money) = 0;
    /// The screen's node the light particles are added to.
    virtual engine::Node* getStageNode() = 0;
    virtual void setFooterEnabled(bool enabled) = 0;
    /// The popup's close button, outside the tutorial.
    virtual void popupClosed() = 0;
    /// The popup's close button at the end of its tutorial.
    virtual void tutorialCloseTapped() = 0;
};
