#pragma once

class Girl;

/// What the speech bubble needs of the heroine screen while it is on stage: the heroine sprite and the
/// notice that her first line's voice is over. The heroine screen registers itself with `setLive` and clears
/// the registration when it goes away.
class HeroineStage
{
public:
    virtual ~HeroineStage() = default;
    virtual void voiceFinishDone() = 0;
    /// May be null.
    virtual Girl* getGirl() = 0;

    /// Null when no heroine screen is on stage.
    static HeroineStage* getLive();
    static void setLive(HeroineStage* stage);
};
