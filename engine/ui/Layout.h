#pragma once

#include "engine/core/Color3B.h"
#include "engine/core/Rect.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/scene/StencilClip.h"
#include "engine/ui/LayoutProtocol.h"
#include "engine/ui/Widget.h"

#include <functional>
#include <string>

namespace engine
{

class DrawNode;
class LayerColor;
class LayerGradient;

namespace ui
{

class Scale9Sprite;

/// The container widget: lays out its child widgets (absolute, vertical or
/// horizontal list, relative) lazily before it draws, can clip its drawing
/// and its children's touches to its own rectangle (by the stencil buffer or
/// the scissor box), and can draw a background: a solid colour or gradient
/// (z -2) and a (nine-slice) image (z -1), both below the children.
///
/// Stencil clippers share one layer counter with ClippingNode, so the two
/// nest: content passes only where every enclosing clipper covers. Nested
/// scissor layouts cut their box to the enclosing scissor layout's.
/// Main thread only.
class Layout : public Widget, public LayoutProtocol
{
public:
    enum class Type
    {
        ABSOLUTE = 0,
        VERTICAL = 1,
        HORIZONTAL = 2,
        RELATIVE = 3,
    };
    enum class ClippingType
    {
        STENCIL = 0,
        SCISSOR = 1,
    };
    enum class BackGroundColorType
    {
        NONE = 0,
        SOLID = 1,
        GRADIENT = 2,
    };

    /// Null when init fails.
    static Layout* create();
    /// create() as a Ref, for the object factory.
    static Ref* createForFactory();

    ~Layout() override;

    bool init() override;
    std::string getDescription() const override;

    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    virtual void setClippingEnabled(bool enabled);
    virtual bool isClippingEnabled() const { return m_clippingEnabled; }
    void setClippingType(ClippingType type);
    ClippingType getClippingType() const { return m_clippingType; }
    virtual void setLayoutType(Type type);
    virtual Type getLayoutType() const { return m_layoutType; }
    virtual void forceDoLayout();
    void requestDoLayout() { m_doLayoutDirty = true; }

    // LayoutProtocol
    LayoutManager* createLayoutManager() override;
    Size getLayoutContentSize() const override { return getContentSize(); }
    const Vector<Node*>& getLayoutElements() const override { return getChildren(); }
    void doLayout() override;

    // Background.
    void setBackGroundImage(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return m_backGroundScale9Enabled; }
    void setBackGroundImageCapInsets(const Rect& capInsets);
    const Rect& getBackGroundImageCapInsets() const { return m_backGroundImageCapInsets; }
    void setBackGroundImageColor(const Color3B& color);
    void setBackGroundImageOpacity(uint8_t opacity);
    const Size& getBackGroundImageTextureSize() const { return m_backGroundImageTextureSize; }
    Scale9Sprite* getBackGroundImage() const { return m_backGroundImage; }
    void removeBackGroundImage();
    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return m_colorType; }
    void setBackGroundColor(const Color3B& color);
    void setBackGroundColor(const Color3B& startColor, const Color3B& endColor);
    const Color3B& getBackGroundColor() const { return m_cColor; }
    void setBackGroundColorOpacity(uint8_t opacity);
    void setBackGroundColorVector(const Vec2& vector);
    LayerColor* getBackGroundColorRenderer() const { return m_colorRender; }
    LayerGradient* getBackGroundGradientRenderer() const { return m_gradientRender; }

    // Focus.
    void setLoopFocus(bool loop) { m_loopFocus = loop; }
    bool isLoopFocus() const { return m_loopFocus; }
    void setPassFocusToChild(bool pass) { m_passFocusToChild = pass; }
    bool isPassFocusToChild() const { return m_passFocusToChild; }
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

    /// Picks the index, among the children, of the child that takes the focus
    /// when it enters this layout from `base` (the widget focused before; null
    /// when none is). Init sets the nearest search; each time the focus enters,
    /// the nearest or the farthest search replaces it, depending on which side
    /// the focus comes from.
    std::function<int(FocusDirection direction, Widget* base)> onPassFocusToChild;

    // Focus search by screen distance. Distances are between world centres,
    // in world points.
    /// Stores the search that suits focus moving in `direction` from `base`
    /// into onPassFocusToChild: the nearest child when this layout lies ahead
    /// of `base`, the farthest when the focus wrapped around. Nothing for a
    /// null base or a layout without a non-layout widget.
    void chooseChildSearch(FocusDirection direction, Widget* base);
    /// The focus-enabled child widget nearest to `base` (a layout child by its
    /// nearest descendant); the first focus-enabled child for a null base or
    /// this layout; 0 when there is none.
    int nearestChildIndex(FocusDirection direction, Widget* base);
    /// The same with the farthest child.
    int farthestChildIndex(FocusDirection direction, Widget* base);
    /// The smallest distance, truncated to whole points, from `base` to a
    /// focus-enabled widget inside this layout at any depth; the largest float
    /// when there is none.
    float nearestDistanceTo(Widget* base) const;
    /// The largest such distance; minus the largest float when there is none.
    float farthestDistanceTo(Widget* base) const;
    /// Half of `widget`'s size in world space; a layout measures its size by
    /// getSummedChildSize.
    static Vec2 getWorldCentre(Widget* widget);
    /// The children's sizes added up (a widget with half of its margin, a
    /// layout child by its own sum); across a list layout the sum is divided
    /// by its number of non-layout widgets.
    Size getSummedChildSize() const;
    /// The first widget child at `index` or after it; else the first one
    /// before it; null when no child is a widget.
    Widget* widgetChildFrom(ssize_t index) const;

    /// The clipping rectangle in world points, cut to the clipping layouts above.
    const Rect& getClippingRect();
    DrawNode* getClippingStencil() const { return m_clippingStencil.get(); }

    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void setCameraMask(uint16_t mask, bool applyChildren = true) override;

protected:
    Layout();

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;
    bool isClippingTouches() const override { return m_clippingEnabled; }

    void stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    // The protected node's visit without the widget's refit (already done).
    void visitContent(Renderer* renderer, uint32_t flags);

    bool m_doLayoutDirty = true;
    bool m_isInterceptTouch = false;

private:
    void supplyTheLayoutParameterLackToChild(Widget* child);
    void redrawStencilShape();
    void createBackGroundImage();
    void onBeforeVisitScissor();
    void onAfterVisitScissor();

    // Focus search helpers.
    Widget* nextFocusTarget(FocusDirection direction, Widget* current);
    Widget* previousFocusTarget(FocusDirection direction, Widget* current);
    Widget* focusChildAt(ssize_t index, FocusDirection direction, Widget* current);
    Widget* focusChild(Widget* child, FocusDirection direction, Widget* current);
    Widget* firstNonLayoutWidget() const;
    int childIndexByDistance(FocusDirection direction, Widget* base, bool nearest);
    float distanceTo(Widget* base, bool nearest) const;
    Widget* giveFocusToChild(FocusDirection direction, Widget* current);
    bool isLastWidgetInContainer(Widget* widget, FocusDirection direction) const;
    bool isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const;
    ssize_t indexOfChildWidget(Widget* widget) const;

    bool m_backGroundScale9Enabled = false;
    Scale9Sprite* m_backGroundImage = nullptr;
    std::string m_backGroundImageFileName;
    Rect m_backGroundImageCapInsets;
    BackGroundColorType m_colorType = BackGroundColorType::NONE;
    TextureResType m_bgImageTexType = TextureResType::LOCAL;
    Size m_backGroundImageTextureSize;
    Color3B m_backGroundImageColor = Color3B::WHITE;
    uint8_t m_backGroundImageOpacity = 255;
    LayerColor* m_colorRender = nullptr;
    LayerGradient* m_gradientRender = nullptr;
    Color3B m_cColor = Color3B::WHITE;
    Color3B m_gStartColor = Color3B::WHITE;
    Color3B m_gEndColor = Color3B::WHITE;
    Vec2 m_alongVector = Vec2(0.0f, -1.0f);
    uint8_t m_cOpacity = 255;
    bool m_clippingEnabled = false;
    Type m_layoutType = Type::ABSOLUTE;
    ClippingType m_clippingType = ClippingType::STENCIL;
    RefPtr<DrawNode> m_clippingStencil;
    bool m_scissorOldState = false;
    Rect m_clippingOldRect;
    Rect m_clippingRect;
    bool m_clippingRectDirty = true;
    StencilClip m_stencilClip;
    GroupCommand m_groupCommand;
    CustomCommand m_beforeVisitCmdStencil;
    CustomCommand m_afterDrawStencilCmd;
    CustomCommand m_afterVisitCmdStencil;
    CustomCommand m_beforeVisitCmdScissor;
    CustomCommand m_afterVisitCmdScissor;
    bool m_loopFocus = false;
    bool m_passFocusToChild = true;
    bool m_isFocusPassing = false;
};

} // namespace ui
} // namespace engine
