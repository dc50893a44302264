#pragma once

#include "engine/core/Color3B.h"
#include "engine/scene/Layer.h"
#include "engine/ui/extension/ScrollViewDelegate.h"

namespace engine
{
class Label;
class Menu;
class Sprite;
namespace extension
{
class ScrollView;
}
} // namespace engine

/// One page of the heroine gallery: heroine picture k (1-6) in a zoomable, pannable view, shown as a black
/// silhouette with "？" until the story reaches chapter k, and the two arrows that turn the gallery.
///
/// The gallery keeps three pages and gives them new picture numbers as it turns (`setPictureNo`, then
/// `refresh`). The view's touches are off until the gallery's zoom mode turns them on; the arrows work
/// only while the gallery enables the page's menu, and once per enabling. Main thread only.
class CollectionAnLayer : public engine::Layer, public engine::extension::ScrollViewDelegate
{
public:
    /// `data` points to an int picture number. Autoreleased; null when init fails.
    static CollectionAnLayer* create(void* data);
    /// The smallest zoom of the picture on this device (also the start zoom).
    static float minimumZoom();

    ~CollectionAnLayer() override;

    using engine::Layer::init;
    virtual bool init(void* data);
    void onEnterTransitionDidFinish() override;
    void scrollViewDidScroll(engine::extension::ScrollView* view) override;
    void scrollViewDidZoom(engine::extension::ScrollView* view) override;

    virtual engine::extension::ScrollView* getScrollView() const { return m_scrollView; }
    virtual engine::Menu* getMenu() const { return m_menu; }
    virtual int getPictureNo() const { return m_pictureNo; }
    virtual void setPictureNo(int number) { m_pictureNo = number; }
    virtual engine::Sprite* getPicture() const { return m_picture; }
    virtual const engine::Color3B& getPictureColor() const { return m_pictureColor; }
    virtual engine::Label* getLockLabel() const { return m_lockLabel; }

    /// Shows picture `getPictureNo()` locked or unlocked and resets the zoom.
    void refresh();
    /// The start zoom and offset, at once.
    void resetZoom();
    void arrowTapped(engine::Ref* sender);

private:
    CollectionAnLayer();

    engine::extension::ScrollView* m_scrollView = nullptr;
    engine::Menu* m_menu = nullptr;
    int m_pictureNo = 1;
    engine::Sprite* m_picture = nullptr;
    engine::Color3B m_pictureColor;
    engine::Label* m_lockLabel = nullptr;
};
