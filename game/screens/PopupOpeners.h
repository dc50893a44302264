#pragma once

#include "game/screens/ScreenSeam.h"

/// Which screen opened the shared popups, asked in a fixed order, and how each closes the popup it opened.
/// The message popup's yes button asks the aquarium (with the new-creature effect over it first), then
/// the lab, then the voice event; its no button asks the lab, then the item list, then the aquarium. The
/// default asks the live screens (each one's `getInstance`); tests install fakes. Main thread only.
class PopupOpeners : public ScreenSeam<PopupOpeners>
{
public:
    virtual ~PopupOpeners() = default;

    virtual bool isAquariumOnStage();
    virtual void aquariumPopupClosed();
    virtual void aquariumStartVideoAd();
    /// The tutorial's item-use popup was used: the aquarium removes it and goes on with its tutorial.
    virtual void itemUseCloseTapped();
    virtual bool isRareEffectOnStage();
    virtual void rareEffectPopupClosed();
    virtual bool isLabOnStage();
    virtual void labPopupClosed();
    virtual bool isVoiceEventOnStage();
    virtual void voiceEventPopupClosed();
    virtual bool isItemListOnStage();
    virtual void itemListPopupClosed();
};
