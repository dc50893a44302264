#pragma once

#include "game/screens/ScreenSeam.h"

/// What the footer asks of the screen its tab is on when that tab is tapped again. The default asks the
/// live screens (each one's `getInstance`); tests install fakes. Main thread only.
class FooterTargets : public ScreenSeam<FooterTargets>
{
public:
    virtual ~FooterTargets() = default;

    virtual bool isAquariumOnStage();
    /// The collection hub itself (not one of its sub-screens).
    virtual bool isCollectionHubOnStage();
    /// The shop on stage grants the pre-registration gold (in memory).
    virtual void grantShopYoyakuBonus();
    /// The settings screen on stage with its staff credits shown.
    virtual bool isSettingCreditsShown();
    virtual void showSettingTop();
};
