#pragma once

/// Which screen opened the shared popups, asked in a fixed order, and how each closes the popup it opened.
/// The message popup's yes button asks the aquarium (with the new-creature effect over it first), then
/// the lab, then the voice event; its no button asks the lab, then the item list, then the aquarium. The
/// default asks the live screens (each one's `getInstance`); tests install fakes. Main thread only.
class PopupOpeners
{
public:
    virtual ~PopupOpeners() = default;

    /// The installed openers, or the default that asks the live screens.
    static PopupOpeners* get();
    /// Installs `openers` (not owned; null restores the default).
    static void set(PopupOpeners* openers);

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
