#pragma once

/// What the application shell asks of the screens on stage when it comes back to the foreground and when
/// a rewarded video ends. The default asks the live screens (each one's `getInstance`); tests install
/// fakes. Main thread only.
class ShellScreens
{
public:
    virtual ~ShellScreens() = default;

    /// The installed screens, or the default that asks the live ones.
    static ShellScreens* get();
    /// Installs `screens` (not owned; null restores the default).
    static void set(ShellScreens* screens);

    /// The title screen (a live TitleScene) and the story player (a live StoryLayer).
    virtual bool isTitleOnStage();
    virtual bool isStoryOnStage();
    /// The aquarium's video handlers; both only while it is on stage.
    virtual bool isAquariumOnStage();
    virtual void videoAdRewarded(float time);
    virtual void videoAdClosed();
};
