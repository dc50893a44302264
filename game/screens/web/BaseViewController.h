#pragma once

#include "engine/core/Color3B.h"
#include "engine/core/Color4B.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Vec2.h"

#include <functional>
#include <string>
#include <vector>

namespace engine
{
class EventListener;
class LayerColor;
class Node;
} // namespace engine

/// A full-screen page drawn by the engine over the game: a navigation bar
/// (title in the middle, one button on the left) above a white page. It is
/// the stand-in of the platform's own screens (web pages, the recommended
/// apps), shown in the Director's notification node.
///
/// While any page is shown the Director is paused (the scheduler stands
/// still, drawing goes on) and the page takes every touch that no alert
/// takes first; closing the last page resumes the Director, unless it was
/// already paused when the first page came. A shown page is
/// held by the list of shown pages until it is closed. Layout is for a
/// 320-point-wide screen, scaled to the window width. Main thread only.
class BaseViewController : public engine::Ref
{
public:
    static const engine::Color3B kBarColor;
    /// Listener priority of pages: after every alert, before every scene listener.
    static constexpr int kTouchPriority = -99000;
    static constexpr float kDragStart = 8.0f;

    ~BaseViewController() override;

    /// Builds the page (`viewDidLoad`), shows it (`viewWillAppear`, then
    /// `viewDidAppear`) and pauses the Director. Nothing when already shown.
    void present();
    /// Hides the page (`viewWillDisappear`) and lets it go.
    void close();
    bool isPresented() const { return m_view.get() != nullptr; }

    /// The pages shown now, oldest first.
    static const std::vector<engine::RefPtr<BaseViewController>>& presentedPages();

    /// The bar's title: white, bold, centred in 200 x 44 points.
    void setNaviTitle(const std::string& text);
    const std::string& getTitleStr() const { return m_titleStr; }
    /// The left bar button "戻る" (back) or "閉じる" (close).
    void setNaviBackBtn();
    void setNaviCloseBtn();
    /// There is no stack of pages: going back closes the page too.
    void pushBackBtn() { close(); }
    void pushCloseBtn() { close(); }

    /// The shown page's root node (null when not shown), and its parts, for tests and scripts.
    engine::Node* getView() const;
    engine::Node* getBar() const;
    engine::Node* getLeftButton() const { return m_leftButton; }
    bool isProgressShown() const { return m_progress != nullptr; }

protected:
    BaseViewController() = default;

    /// Sets the bar colour to kBarColor; subclasses build on it.
    virtual void viewDidLoad();
    virtual void viewWillAppear() {}
    virtual void viewDidAppear() {}
    virtual void viewWillDisappear() {}
    /// A tap on the page below the bar, in the page's coordinates (origin bottom left).
    virtual void onTap(const engine::Vec2& point);
    /// A finger that moved on the page by `delta` points since the last move; a touch that moves more than
    /// kDragStart points in all is a drag and no tap.
    virtual void onDrag(const engine::Vec2& delta);

    /// Points per point of a 320-point-wide screen.
    float unit() const;
    float barHeight() const { return 44.0f * unit(); }
    /// Size of the page below the bar.
    float pageHeight() const;
    engine::LayerColor* getPage() const { return m_page; }

    void setBarColor(const engine::Color3B& color);
    /// The colour of the title and of titles set after it (white until set).
    void setTitleColor(const engine::Color4B& color);
    /// A title label of `size` points (0 width: sized to fit).
    void setTitleView(const std::string& text, float size, float width);
    /// Replaces the left bar button; a tap on it runs `action`.
    void setLeftButton(engine::Node* button, std::function<void()> action);
    /// A text button of `width` x `height` points for the bar.
    engine::Node* makeBarTextButton(const std::string& title, float width, float height) const;

    /// The progress indicator in the middle of the screen, with `text` under it (may be empty).
    void showProgress(const std::string& text);
    void dismissProgress();

private:
    void endTouch(const engine::Vec2& location);
    void moveTouch(const engine::Vec2& location, const engine::Vec2& previous);

    engine::RefPtr<engine::LayerColor> m_view;
    engine::LayerColor* m_bar = nullptr;
    engine::LayerColor* m_page = nullptr;
    engine::Node* m_titleView = nullptr;
    engine::Color4B m_titleColor = engine::Color4B(255, 255, 255, 255);
    engine::Node* m_leftButton = nullptr;
    engine::Node* m_progress = nullptr;
    std::function<void()> m_leftAction;
    engine::RefPtr<engine::EventListener> m_touches;
    bool m_leftPressed = false;
    engine::Vec2 m_touchStart;
    bool m_dragging = false;
    std::string m_titleStr;
};
