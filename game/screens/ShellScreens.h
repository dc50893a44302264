#pragma once

#include "game/screens/ScreenSeam.h"

/// What the application shell asks of the screens on stage when it comes back to the foreground and when
/// a rewarded video ends. The default asks the live screens (each one's `getInstance`); tests install
/// fakes. Main thread only.
class ShellScreens : public ScreenSeam<ShellScreens>
{
public:
    virtual ~ShellScreens() = default;

    /// The title screen (a live TitleScene) and the story player (a live StoryLayer).
    virtual bool isTitleOnStage();
    virtual bool isStoryOnStage();
    /// The aquarium's video handlers; both only while it is on stage.
    virtual bool isAquariumOnStage();
    virtual void videoAdRewarded(float time);
    virtual void videoAdClosed();
};
