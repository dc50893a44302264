/*
 * Implements a container widget that arranges its children through a layout manager chosen by its
 * type. It draws an optional background image and a colour or gradient layer beneath them, and can
 * clip its content with a stencil node or a scissor rectangle. Adding or removing children,
 * resizing, entering the scene or changing the type sets a dirty flag, and visit runs the layout
 * pass before drawing when that flag is set. The clipping rectangle is cached in world space and
 * narrowed by the nearest clipping Layout ancestor. Keyboard-style focus moves through the
 * children along the layout's axis, descending into nested layouts and climbing out at their
 * edges, with optional wrap-around.
 */
#include "engine/ui/Layout.h"

#include "engine/core/Color4F.h"
#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/GLView.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/ui/LinearHorizontalLayoutManager.h"
#include "engine/ui/LinearLayoutParameter.h"
#include "engine/ui/LinearVerticalLayoutManager.h"
#include "engine/ui/RelativeLayoutManager.h"
#include "engine/ui/RelativeLayoutParameter.h"
#include "engine/ui/Scale9Sprite.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

namespace engine::ui
{

namespace
{

// Protected children with negative z: visitContent draws them before the layout's own draw, with
// the colour layer (-2) under the background image (-1). Both carry the same tag.
constexpr int kBackGroundImageZ = -1;
constexpr int kBackGroundColorZ = -2;
constexpr int kBackGroundTag = -1;

// Packs a colour with an explicit opacity, in the form the colour and gradient layers take at
// creation.
Color4B opaque(const Color3B& color, uint8_t opacity)
{
    return Color4B(color.r, color.g, color.b, opacity);
}

} // namespace

// A failed nothrow allocation skips init and passes null and false to finishCreate.
Layout* Layout::create()
{
    auto* layout = new (std::nothrow) Layout();
    return finishCreate(layout, layout && layout->init());
}

// Serves as the factory entry for "Layout"; it returns the same object create() does, typed as
// Ref.
Ref* Layout::createForFactory()
{
    return create();
}

Layout::Layout() = default;

Layout::~Layout()
{
    // Releases the stencil node, which this member holds rather than the child list.
    m_clippingStencil.reset();
}

bool Layout::init()
{
    if (!Widget::init())
        return false;
    ignoreContentAdaptWithSize(false);
    setContentSize(Size::ZERO);
    // With the anchor at Vec2::ZERO, the layout's position is its lower-left corner.
    setAnchorPoint(Vec2::ZERO);
    // Default child search for giveFocusToChild; chooseChildSearch swaps it between nearest and
    // farthest before each pass.
    onPassFocusToChild = [this](FocusDirection direction, Widget* base) { return nearestChildIndex(direction, base); };
    return true;
}

std::string Layout::getDescription() const
{
    return "Layout";
}

// ---- Children ----

void Layout::addChild(Node* child)
{
    // These overloads forward the child's own z-order and tag to the three-argument form, which
    // supplies the layout parameter; a null child is ignored here.
    if (child)
        addChild(child, child->getLocalZOrder(), child->getTag());
}

void Layout::addChild(Node* child, int localZOrder)
{
    if (child)
        addChild(child, localZOrder, child->getTag());
}

void Layout::addChild(Node* child, int localZOrder, int tag)
{
    // Gives a widget a layout parameter matching the current layout type before it joins, so the
    // next layout pass can place it; non-widget nodes get none.
    if (auto* widget = dynamic_cast<Widget*>(child))
        supplyTheLayoutParameterLackToChild(widget);
    Widget::addChild(child, localZOrder, tag);
    // Any change to the child list schedules a layout pass at the next visit.
    m_doLayoutDirty = true;
}

void Layout::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (auto* widget = dynamic_cast<Widget*>(child))
        supplyTheLayoutParameterLackToChild(widget);
    Widget::addChild(child, localZOrder, name);
    m_doLayoutDirty = true;
}

void Layout::removeChild(Node* child, bool cleanup)
{
    Widget::removeChild(child, cleanup);
    m_doLayoutDirty = true;
}

void Layout::removeAllChildren()
{
    Widget::removeAllChildren();
    m_doLayoutDirty = true;
}

void Layout::removeAllChildrenWithCleanup(bool cleanup)
{
    Widget::removeAllChildrenWithCleanup(cleanup);
    m_doLayoutDirty = true;
}

void Layout::supplyTheLayoutParameterLackToChild(Widget* child)
{
    if (!child)
        return;
    // A parameter of the right kind the child already has is kept (and made current).
    switch (m_layoutType)
    {
    // Both linear types share one parameter kind and RELATIVE takes its own; any other layout type
    // leaves the child's parameters untouched.
    case Type::VERTICAL:
    case Type::HORIZONTAL:
        if (LayoutParameter* existing = child->getLayoutParameter(LayoutParameter::Type::LINEAR))
            child->storeLayoutParameter(existing);
        else
            child->storeLayoutParameter(LinearLayoutParameter::create());
        break;
    case Type::RELATIVE:
        if (LayoutParameter* existing = child->getLayoutParameter(LayoutParameter::Type::RELATIVE))
            child->storeLayoutParameter(existing);
        else
            child->storeLayoutParameter(RelativeLayoutParameter::create());
        break;
    default:
        break;
    }
}

// ---- Layout pass ----

void Layout::setLayoutType(Type type)
{
    m_layoutType = type;
    // Each existing widget child gets a parameter of the new kind, created if it lacks one, so
    // switching from vertical to relative needs no manual setup.
    for (Node* child : getChildren())
    {
        if (auto* widget = dynamic_cast<Widget*>(child))
            supplyTheLayoutParameterLackToChild(widget);
    }
    m_doLayoutDirty = true;
}

LayoutManager* Layout::createLayoutManager()
{
    // A new manager is made for each pass; any other type yields null, and doLayout then only
    // sorts the children.
    switch (m_layoutType)
    {
    case Type::VERTICAL:
        return LinearVerticalLayoutManager::create();
    case Type::HORIZONTAL:
        return LinearHorizontalLayoutManager::create();
    case Type::RELATIVE:
        return RelativeLayoutManager::create();
    default:
        return nullptr;
    }
}

void Layout::forceDoLayout()
{
    m_doLayoutDirty = true;
    doLayout();
}

void Layout::doLayout()
{
    // A clean layout skips the pass, so visit can call this every frame at little cost.
    if (!m_doLayoutDirty)
        return;
    // Children are sorted first so the manager walks them in their sorted order.
    sortAllChildren();
    if (LayoutManager* manager = createLayoutManager())
    {
        // The RefPtr holds a reference on the new manager for the length of the pass.
        RefPtr<LayoutManager> keep(manager);
        manager->doLayout(this);
    }
    // Cleared after the pass; forceDoLayout sets it again to run a pass at once.
    m_doLayoutDirty = false;
}

// ---- Size and life cycle ----

void Layout::onSizeChanged()
{
    // Base widget sizing comes first, then every size-dependent piece: the stencil rectangle, the
    // layout pass, the cached clipping rectangle, the centred background image and both colour
    // layers.
    Widget::onSizeChanged();
    redrawStencilShape();
    m_doLayoutDirty = true;
    m_clippingRectDirty = true;
    if (m_backGroundImage)
    {
        m_backGroundImage->setPosition(Vec2(m_contentSize.width / 2.0f, m_contentSize.height / 2.0f));
        // Only a nine-slice background stretches to the new size; a plain image keeps its texture
        // size and is only recentred.
        if (m_backGroundScale9Enabled)
            m_backGroundImage->setPreferredSize(m_contentSize);
    }
    if (m_colorRender)
        m_colorRender->setContentSize(m_contentSize);
    if (m_gradientRender)
        m_gradientRender->setContentSize(m_contentSize);
}

void Layout::onEnter()
{
    Widget::onEnter();
    // The stencil node is not in the child list, so it is entered and exited here by hand; the
    // layout pass and the clipping rectangle are redone on entry.
    enterOwned(m_clippingStencil.get());
    m_doLayoutDirty = true;
    m_clippingRectDirty = true;
}

void Layout::onExit()
{
    Widget::onExit();
    sendExitTo(m_clippingStencil.get());
}

void Layout::setCameraMask(uint16_t mask, bool applyChildren)
{
    Widget::setCameraMask(mask, applyChildren);
    // Kept in step by hand, because the stencil is not a child that the base call would reach.
    if (m_clippingStencil)
        m_clippingStencil->setCameraMask(mask, applyChildren);
}

// ---- Clipping ----

void Layout::setClippingEnabled(bool enabled)
{
    // Repeating the current value does nothing. Only the stencil type keeps a node; scissor
    // clipping needs no setup here.
    if (enabled == m_clippingEnabled)
        return;
    m_clippingEnabled = enabled;
    if (m_clippingType != ClippingType::STENCIL)
        return;
    if (enabled)
    {
        // A fresh DrawNode is entered at once when the layout is already running, then drawn with
        // the current content rectangle.
        m_clippingStencil.reset(DrawNode::create());
        if (m_running)
            enterOwned(m_clippingStencil.get());
        redrawStencilShape();
    }
    else if (m_clippingStencil)
    {
        // The node leaves the scene before its reference is released.
        if (m_running)
            sendExitTo(m_clippingStencil.get());
        m_clippingStencil.reset();
    }
}

void Layout::setClippingType(ClippingType type)
{
    if (type == m_clippingType)
        return;
    // Turning clipping off under the old type and on under the new one creates or drops the
    // stencil node to match. Example, enabled STENCIL to SCISSOR: the first call releases the node
    // while the type is still STENCIL, and the second sets the flag but returns before creating a
    // node.
    const bool enabled = m_clippingEnabled;
    setClippingEnabled(false);
    m_clippingType = type;
    setClippingEnabled(enabled);
}

void Layout::redrawStencilShape()
{
    // There is nothing to draw unless stencil clipping is on and the node exists.
    if (!m_clippingStencil || !m_clippingEnabled || m_clippingType != ClippingType::STENCIL)
        return;
    // The stencil is a filled rectangle over the whole content area in local coordinates, redrawn
    // after each size change.
    const Vec2 corners[4] = {Vec2(0.0f, 0.0f), Vec2(m_contentSize.width, 0.0f),
                             Vec2(m_contentSize.width, m_contentSize.height), Vec2(0.0f, m_contentSize.height)};
    const Color4F green(0.0f, 1.0f, 0.0f, 1.0f);
    m_clippingStencil->clear();
    m_clippingStencil->drawPolygon(corners, 4, green, 0.0f, green);
}

const Rect& Layout::getClippingRect()
{
    // The cached value holds until onSizeChanged, onEnter or scissorClippingVisit marks it dirty.
    if (!m_clippingRectDirty)
        return m_clippingRect;

    // The lower-left corner in the world; the anchor is already inside it.
    const Vec2 worldPos = convertToWorldSpace(Vec2::ZERO);
    // Only the diagonal entries a and d scale the size; the rotation and skew terms are not used.
    const AffineTransform toWorld = getNodeToWorldAffineTransform();
    const float width = m_contentSize.width * toWorld.a;
    const float height = m_contentSize.height * toWorld.d;

    // Searched afresh every time: a layout found before may have moved away or died.
    Layout* clippingParent = nullptr;
    // The walk stops at the first ancestor that is not a Layout, so a clipping layout above a
    // plain node does not narrow this rectangle.
    for (Node* parent = getParent(); parent; parent = parent->getParent())
    {
        auto* layout = dynamic_cast<Layout*>(parent);
        if (!layout)
            break;
        if (layout->isClippingEnabled())
        {
            clippingParent = layout;
            break;
        }
    }

    if (clippingParent)
    {
        // The parent's rectangle is already clipped by its own ancestors, so nesting narrows it
        // step by step.
        const Rect parentRect = clippingParent->getClippingRect();
        float x = worldPos.x;
        float y = worldPos.y;
        float w = width;
        float h = height;
        // Each side is clamped to the parent. Example: this layout at x 50 with width 100, inside
        // a parent at x 80 with width 100, gives leftOffset -30, so x becomes 80 and w 70;
        // rightOffset is 150 - 180 = -30, so the right edge stays.
        const float leftOffset = worldPos.x - parentRect.origin.x;
        if (leftOffset < 0.0f)
        {
            x = parentRect.origin.x;
            w += leftOffset;
        }
        const float rightOffset = (worldPos.x + width) - (parentRect.origin.x + parentRect.size.width);
        if (rightOffset > 0.0f)
            w -= rightOffset;
        const float topOffset = (worldPos.y + height) - (parentRect.origin.y + parentRect.size.height);
        if (topOffset > 0.0f)
            h -= topOffset;
        const float bottomOffset = worldPos.y - parentRect.origin.y;
        if (bottomOffset < 0.0f)
        {
            y = parentRect.origin.y;
            h += bottomOffset;
        }
        // A child lying wholly outside the parent ends with a width or height of zero, not a
        // negative one.
        m_clippingRect = Rect(x, y, std::max(0.0f, w), std::max(0.0f, h));
    }
    else
    {
        // Without a clipping Layout ancestor, the unclipped world rectangle is used.
        m_clippingRect = Rect(worldPos.x, worldPos.y, width, height);
    }
    m_clippingRectDirty = false;
    return m_clippingRect;
}

// ---- Drawing ----

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // An invisible layout skips adapting, layout and drawing alike.
    if (!m_visible)
        return;
    // Renderers are adapted and any pending layout pass runs before drawing, so positions set by
    // the manager show in the same frame.
    adaptRenderers();
    doLayout();
    // Stencil clipping needs the node. With the flag on but no node, and for any type other than
    // scissor, the children draw unclipped through the plain node visit.
    if (m_clippingEnabled && m_clippingType == ClippingType::STENCIL && m_clippingStencil)
        stencilClippingVisit(renderer, parentTransform, parentFlags);
    else if (m_clippingEnabled && m_clippingType == ClippingType::SCISSOR)
        scissorClippingVisit(renderer, parentTransform, parentFlags);
    else
        ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

void Layout::visitContent(Renderer* renderer, uint32_t flags)
{
    sortAllChildren();
    sortAllProtectedChildren();
    // Retaining copies: a child's draw may take siblings away.
    const Vector<Node*> children = m_children;
    const Vector<Node*> protectedChildren = m_protectedChildren;
    // i and j carry over between loops: the first pair draws negative z-orders, and the later pair
    // continues from where each one stopped.
    ssize_t i = 0;
    ssize_t j = 0;
    for (; i < children.size(); ++i)
    {
        Node* child = children.at(i);
        // Children are sorted, so the first z-order of 0 or more ends the negative group; a null
        // entry also ends it.
        if (!child || child->getLocalZOrder() >= 0)
            break;
        child->visit(renderer, m_modelViewTransform, flags);
    }
    for (; j < protectedChildren.size(); ++j)
    {
        Node* child = protectedChildren.at(j);
        if (!child || child->getLocalZOrder() >= 0)
            break;
        child->visit(renderer, m_modelViewTransform, flags);
    }
    // The layout's own draw sits between the two groups, so the protected background layers
    // (negative z) draw after negative-z normal children and before the layout's own draw.
    if (isVisitableByVisitingCamera())
        draw(renderer, m_modelViewTransform, flags);
    // Non-negative protected children draw before non-negative normal children.
    for (; j < protectedChildren.size(); ++j)
    {
        if (Node* child = protectedChildren.at(j))
            child->visit(renderer, m_modelViewTransform, flags);
    }
    for (; i < children.size(); ++i)
    {
        if (Node* child = children.at(i))
            child->visit(renderer, m_modelViewTransform, flags);
    }
}

void Layout::stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!renderer)
        return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // While the stencil and content are visited, the director's modelview stack holds this
    // layout's transform; it is popped at the end.
    m_director->pushMatrix(MatrixStackType::MODELVIEW);
    m_director->loadMatrix(MatrixStackType::MODELVIEW, m_modelViewTransform);

    // Everything below goes into one render group, so the stencil begin, stencil shape, content
    // and stencil end commands stay together in this order.
    m_groupCommand.init(m_globalZOrder);
    renderer->addCommand(&m_groupCommand);
    renderer->pushGroup(m_groupCommand.getRenderQueueID());

    m_beforeVisitCmdStencil.init(m_globalZOrder);
    // The command functions capture this and run when the renderer processes each command, not
    // during visit; the command objects are members, so they outlive the call.
    m_beforeVisitCmdStencil.func = [this]() { m_stencilClip.begin(false); };
    renderer->addCommand(&m_beforeVisitCmdStencil);

    // A local RefPtr keeps the stencil node alive for its own visit.
    RefPtr<DrawNode> stencil = m_clippingStencil;
    stencil->visit(renderer, m_modelViewTransform, flags);

    m_afterDrawStencilCmd.init(m_globalZOrder);
    // afterStencil comes after the stencil shape and before the content, so the content is drawn
    // against the shape just written.
    m_afterDrawStencilCmd.func = [this]() { m_stencilClip.afterStencil(); };
    renderer->addCommand(&m_afterDrawStencilCmd);

    visitContent(renderer, flags);

    m_afterVisitCmdStencil.init(m_globalZOrder);
    m_afterVisitCmdStencil.func = [this]() { m_stencilClip.end(); };
    renderer->addCommand(&m_afterVisitCmdStencil);

    renderer->popGroup();
    m_director->popMatrix(MatrixStackType::MODELVIEW);
}

void Layout::scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!renderer)
        return;
    if (parentFlags & 3u)
        m_clippingRectDirty = true;

    m_beforeVisitCmdScissor.init(m_globalZOrder);
    // The scissor is set and restored by commands placed around the normal visit, so it brackets
    // exactly this subtree's commands at render time.
    m_beforeVisitCmdScissor.func = [this]() { onBeforeVisitScissor(); };
    renderer->addCommand(&m_beforeVisitCmdScissor);

    ProtectedNode::visit(renderer, parentTransform, parentFlags);

    m_afterVisitCmdScissor.init(m_globalZOrder);
    m_afterVisitCmdScissor.func = [this]() { onAfterVisitScissor(); };
    renderer->addCommand(&m_afterVisitCmdScissor);
}

void Layout::onBeforeVisitScissor()
{
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view)
        return;
    // Whether scissoring was on, and its rectangle, are saved for onAfterVisitScissor to restore.
    m_scissorOldState = view->isScissorEnabled();
    if (!m_scissorOldState)
        glEnable(GL_SCISSOR_TEST);
    // The clipping rectangle already includes any clipping ancestor, so a nested scissor never
    // widens its parent's.
    const Rect clippingRect = getClippingRect();
    m_clippingOldRect = view->getScissorRect();
    if (!clippingRect.equals(m_clippingOldRect))
        view->setScissorInPoints(clippingRect.origin.x, clippingRect.origin.y, clippingRect.size.width,
                                 clippingRect.size.height);
}

void Layout::onAfterVisitScissor()
{
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view)
        return;
    // If a scissor was active, the outer rectangle is restored when it differs from the cached
    // m_clippingRect; if scissoring was off before, it is switched off again.
    if (m_scissorOldState)
    {
        if (!m_clippingOldRect.equals(m_clippingRect))
            view->setScissorInPoints(m_clippingOldRect.origin.x, m_clippingOldRect.origin.y,
                                     m_clippingOldRect.size.width, m_clippingOldRect.size.height);
    }
    else
    {
        glDisable(GL_SCISSOR_TEST);
    }
}

// ---- Background ----

void Layout::createBackGroundImage()
{
    // Starts in plain mode; setBackGroundImage then applies the stored nine-slice setting. z -1
    // keeps it above the colour layer and below non-negative children.
    m_backGroundImage = Scale9Sprite::create();
    m_backGroundImage->setScale9Enabled(false);
    addProtectedChild(m_backGroundImage, kBackGroundImageZ, kBackGroundTag);
    m_backGroundImage->setPosition(Vec2(m_contentSize.width / 2.0f, m_contentSize.height / 2.0f));
}

void Layout::setBackGroundImage(const std::string& fileName, TextureResType texType)
{
    // An empty name is ignored, so it neither clears nor replaces a current image;
    // removeBackGroundImage does that.
    if (fileName.empty())
        return;
    if (!m_backGroundImage)
    {
        createBackGroundImage();
        m_backGroundImage->setScale9Enabled(m_backGroundScale9Enabled);
    }
    m_backGroundImageFileName = fileName;
    m_bgImageTexType = texType;
    // Stays false for an unlisted texture type, which logs the same warning.
    bool loaded = false;
    switch (texType)
    {
    case TextureResType::LOCAL:
        loaded = m_backGroundImage->initWithFile(fileName);
        break;
    case TextureResType::PLIST:
        loaded = m_backGroundImage->initWithSpriteFrameName(fileName);
        break;
    }
    // A failed load only logs; the steps below still run on the sprite as it stands.
    if (!loaded)
        logWarning("Layout: cannot load the background image '%s'; no image is drawn", fileName.c_str());
    if (m_backGroundScale9Enabled)
        m_backGroundImage->setPreferredSize(m_contentSize);
    m_backGroundImageTextureSize = m_backGroundImage->getContentSize();
    m_backGroundImage->setPosition(Vec2(m_contentSize.width / 2.0f, m_contentSize.height / 2.0f));
    // Colour and opacity stored earlier are applied here, so setting them before any image exists
    // still takes effect.
    m_backGroundImage->setColor(m_backGroundImageColor);
    m_backGroundImage->setOpacity(m_backGroundImageOpacity);
}

void Layout::setBackGroundImageScale9Enabled(bool enabled)
{
    // No change means no work. Otherwise an image is created on demand and the stored file, if
    // any, is reloaded into it.
    if (m_backGroundScale9Enabled == enabled)
        return;
    m_backGroundScale9Enabled = enabled;
    if (!m_backGroundImage)
    {
        createBackGroundImage();
        setBackGroundImage(m_backGroundImageFileName, m_bgImageTexType);
    }
    m_backGroundImage->setScale9Enabled(enabled);
    // Reapplies the stored insets, which setBackGroundImageCapInsets passes to the sprite only in
    // nine-slice mode.
    setBackGroundImageCapInsets(m_backGroundImageCapInsets);
}

void Layout::setBackGroundImageCapInsets(const Rect& capInsets)
{
    // Always stored, so insets set in plain mode take effect once nine-slice is turned on.
    m_backGroundImageCapInsets = capInsets;
    if (m_backGroundScale9Enabled && m_backGroundImage)
        m_backGroundImage->setCapInsets(capInsets);
}

void Layout::setBackGroundImageColor(const Color3B& color)
{
    // Stored whether or not an image exists; setBackGroundImage applies it to any image loaded
    // later.
    m_backGroundImageColor = color;
    if (m_backGroundImage)
        m_backGroundImage->setColor(color);
}

void Layout::setBackGroundImageOpacity(uint8_t opacity)
{
    // Stored like the colour and applied to any image loaded later.
    m_backGroundImageOpacity = opacity;
    if (m_backGroundImage)
        m_backGroundImage->setOpacity(opacity);
}

void Layout::removeBackGroundImage()
{
    if (!m_backGroundImage)
        return;
    // The file name is cleared too, so turning nine-slice on later creates an empty image instead
    // of reloading this one.
    removeProtectedChild(m_backGroundImage);
    m_backGroundImage = nullptr;
    m_backGroundImageFileName.clear();
    m_backGroundImageTextureSize = Size::ZERO;
}

void Layout::setBackGroundColorType(BackGroundColorType type)
{
    // The same type does nothing. Otherwise both colour layers are removed, and one is rebuilt
    // only for SOLID or GRADIENT from the stored colours, opacity and vector.
    if (m_colorType == type)
        return;
    if (m_colorRender)
    {
        removeProtectedChild(m_colorRender, true);
        m_colorRender = nullptr;
    }
    if (m_gradientRender)
    {
        removeProtectedChild(m_gradientRender, true);
        m_gradientRender = nullptr;
    }
    m_colorType = type;
    switch (type)
    {
    case BackGroundColorType::SOLID:
        m_colorRender = LayerColor::create(opaque(m_cColor, m_cOpacity));
        m_colorRender->setContentSize(m_contentSize);
        m_colorRender->setOpacity(m_cOpacity);
        m_colorRender->setColor(m_cColor);
        addProtectedChild(m_colorRender, kBackGroundColorZ, kBackGroundTag);
        break;
    case BackGroundColorType::GRADIENT:
        // Both gradient ends start with the shared m_cOpacity; the start and end colours are then
        // set again separately.
        m_gradientRender =
            LayerGradient::create(opaque(m_gStartColor, m_cOpacity), opaque(m_gEndColor, m_cOpacity), m_alongVector);
        m_gradientRender->setContentSize(m_contentSize);
        m_gradientRender->setOpacity(m_cOpacity);
        m_gradientRender->setStartColor(m_gStartColor);
        m_gradientRender->setEndColor(m_gEndColor);
        m_gradientRender->setVector(m_alongVector);
        addProtectedChild(m_gradientRender, kBackGroundColorZ, kBackGroundTag);
        break;
    default:
        break;
    }
}

void Layout::setBackGroundColor(const Color3B& color)
{
    // Stored for the solid layer that a later setBackGroundColorType builds if none exists yet.
    m_cColor = color;
    if (m_colorRender)
        m_colorRender->setColor(color);
}

void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor)
{
    // These colours reach only a gradient layer; a solid layer keeps its single colour.
    m_gStartColor = startColor;
    m_gEndColor = endColor;
    if (m_gradientRender)
    {
        m_gradientRender->setStartColor(startColor);
        m_gradientRender->setEndColor(endColor);
    }
}

void Layout::setBackGroundColorOpacity(uint8_t opacity)
{
    // One opacity serves both layer types and is stored for whichever layer is built next.
    m_cOpacity = opacity;
    switch (m_colorType)
    {
    case BackGroundColorType::SOLID:
        m_colorRender->setOpacity(opacity);
        break;
    case BackGroundColorType::GRADIENT:
        m_gradientRender->setOpacity(opacity);
        break;
    default:
        break;
    }
}

void Layout::setBackGroundColorVector(const Vec2& vector)
{
    m_alongVector = vector;
    if (m_gradientRender)
        m_gradientRender->setVector(vector);
}

// ---- Cloning ----

Widget* Layout::createCloneInstance()
{
    // A clone starts as a plain new Layout; copySpecialProperties then brings over the model's
    // settings.
    return Layout::create();
}

void Layout::copyClonedWidgetChildren(Widget* model)
{
    Widget::copyClonedWidgetChildren(model);
}

void Layout::copySpecialProperties(Widget* widget)
{
    // A model that is not a Layout leaves the clone as created.
    auto* model = dynamic_cast<Layout*>(widget);
    if (!model)
        return;
    // Nine-slice mode is set before the image so it loads in the right mode; an empty model file
    // name leaves any image already on the clone.
    setBackGroundImageScale9Enabled(model->m_backGroundScale9Enabled);
    setBackGroundImage(model->m_backGroundImageFileName, model->m_bgImageTexType);
    setBackGroundImageCapInsets(model->m_backGroundImageCapInsets);
    // The colour type builds its layer from the clone's stored colours, which the next calls then
    // overwrite with the model's.
    setBackGroundColorType(model->m_colorType);
    setBackGroundColor(model->m_cColor);
    setBackGroundColor(model->m_gStartColor, model->m_gEndColor);
    setBackGroundColorOpacity(model->m_cOpacity);
    setBackGroundColorVector(model->m_alongVector);
    setLayoutType(model->m_layoutType);
    // Clipping is enabled before the type is copied; when the types differ, setClippingType
    // switches clipping off and on again so the stencil node matches the model's type.
    setClippingEnabled(model->m_clippingEnabled);
    setClippingType(model->m_clippingType);
    // Focus flags are copied directly; the onPassFocusToChild search stays the clone's own default
    // from init.
    m_loopFocus = model->m_loopFocus;
    m_passFocusToChild = model->m_passFocusToChild;
    m_isInterceptTouch = model->m_isInterceptTouch;
}

// ---- Focus ----

ssize_t Layout::indexOfChildWidget(Widget* widget) const
{
    // Null gives -1, which makes nextFocusTarget and previousFocusTarget skip their scans from the
    // current position.
    return widget ? getChildren().getIndex(widget) : -1;
}

Widget* Layout::focusChildAt(ssize_t index, FocusDirection direction, Widget* current)
{
    // index must be valid for the child list; a child there that is not a widget reaches
    // focusChild as null and yields null.
    return focusChild(dynamic_cast<Widget*>(getChildren().at(index)), direction, current);
}

Widget* Layout::focusChild(Widget* child, FocusDirection direction, Widget* current)
{
    if (!child)
        return nullptr;
    // A child layout is entered in passing mode, so its findNextFocusedWidget hands focus on to
    // one of its own children instead of searching from it.
    if (auto* layout = dynamic_cast<Layout*>(child))
    {
        layout->m_isFocusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    // A plain widget takes the focus directly; current is the widget losing it.
    sendFocusChange(current, child);
    return child;
}

Widget* Layout::giveFocusToChild(FocusDirection direction, Widget* current)
{
    const Vector<Node*>& children = getChildren();
    // With no focusable widget child, the layout keeps the focus itself by returning this.
    const bool anyFocusable = std::any_of(children.begin(), children.end(),
                                          [](Node* node)
                                          {
                                              auto* widget = dynamic_cast<Widget*>(node);
                                              return widget && widget->isFocusEnabled();
                                          });
    if (!anyFocusable)
        return this;
    // The search starts from the widget that holds focus now; chooseChildSearch picks nearest or
    // farthest for it.
    Widget* base = getFocusedWidget();
    chooseChildSearch(direction, base);
    // A cleared onPassFocusToChild falls back to index 0. widgetChildFrom then wraps to the first
    // widget child at or after that index, and focusChild may descend further.
    const int index = onPassFocusToChild ? onPassFocusToChild(direction, base) : 0;
    Widget* child = widgetChildFrom(index);
    return child ? focusChild(child, direction, current) : this;
}

Widget* Layout::firstNonLayoutWidget() const
{
    // Depth-first in child order: a nested layout is searched where it stands, and the first
    // widget that is not a Layout is returned.
    for (Node* node : getChildren())
    {
        if (auto* layout = dynamic_cast<Layout*>(node))
        {
            if (Widget* found = layout->firstNonLayoutWidget())
                return found;
        }
        else if (auto* widget = dynamic_cast<Widget*>(node))
        {
            return widget;
        }
    }
    return nullptr;
}

void Layout::chooseChildSearch(FocusDirection direction, Widget* base)
{
    if (!base)
        return;
    // No base, or no plain widget inside, leaves the current choice of search unchanged.
    Widget* inside = firstNonLayoutWidget();
    if (!inside)
        return;
    const Vec2 from = getWorldCentre(base);
    const Vec2 to = getWorldCentre(inside);
    // Nearest when this layout lies ahead of `base`; farthest when the focus
    // wrapped around and enters from the far side.
    bool nearest = true;
    // Example for LEFT: a base centre at x 300 and an inner widget at x 100 give nearest; a base
    // at x 50 means focus wrapped round from the left edge, so farthest. Ties count as nearest
    // only for RIGHT.
    switch (direction)
    {
    case FocusDirection::LEFT:
        nearest = from.x > to.x;
        break;
    case FocusDirection::RIGHT:
        nearest = !(from.x > to.x);
        break;
    case FocusDirection::UP:
        nearest = from.y < to.y;
        break;
    case FocusDirection::DOWN:
        nearest = from.y > to.y;
        break;
    }
    if (nearest)
        onPassFocusToChild = [this](FocusDirection d, Widget* w) { return nearestChildIndex(d, w); };
    else
        onPassFocusToChild = [this](FocusDirection d, Widget* w) { return farthestChildIndex(d, w); };
}

int Layout::nearestChildIndex(FocusDirection direction, Widget* base)
{
    return childIndexByDistance(direction, base, true);
}

int Layout::farthestChildIndex(FocusDirection direction, Widget* base)
{
    return childIndexByDistance(direction, base, false);
}

int Layout::childIndexByDistance(FocusDirection direction, Widget* base, bool nearest)
{
    const Vector<Node*>& children = getChildren();
    // Without a base, or when the base is this layout, the first focusable widget child wins; with
    // none, the index is 0.
    if (!base || base == this)
    {
        for (ssize_t i = 0; i < children.size(); ++i)
        {
            auto* widget = dynamic_cast<Widget*>(children.at(i));
            if (widget && widget->isFocusEnabled())
                return static_cast<int>(i);
        }
        return 0;
    }
    const int d = static_cast<int>(direction);
    // A direction value outside 0 to 3 gives index 0.
    if (d < 0 || d > 3)
        return 0;
    const Vec2 baseCentre = getWorldCentre(base);
    float best = nearest ? FLT_MAX : -FLT_MAX;
    int found = 0;
    for (ssize_t i = 0; i < children.size(); ++i)
    {
        auto* widget = dynamic_cast<Widget*>(children.at(i));
        if (!widget || !widget->isFocusEnabled())
            continue;
        auto* layout = dynamic_cast<Layout*>(widget);
        // A nested layout is measured by its own nearest or farthest descendant, and a plain
        // widget by centre-to-centre distance.
        const float distance = layout ? layout->distanceTo(base, nearest) : getWorldCentre(widget).distance(baseCentre);
        // Strict comparison keeps the earliest child on ties; if no child is focusable, the result
        // stays 0.
        if (nearest ? distance < best : distance > best)
        {
            best = distance;
            found = static_cast<int>(i);
        }
    }
    return found;
}

float Layout::nearestDistanceTo(Widget* base) const
{
    return distanceTo(base, true);
}

float Layout::farthestDistanceTo(Widget* base) const
{
    return distanceTo(base, false);
}

float Layout::distanceTo(Widget* base, bool nearest) const
{
    float best = nearest ? FLT_MAX : -FLT_MAX;
    // A null base returns the starting sentinel, FLT_MAX for nearest and -FLT_MAX for farthest, as
    // does a layout with nothing measurable.
    if (!base)
        return best;
    const Vec2 baseCentre = getWorldCentre(base);
    for (Node* node : getChildren())
    {
        float distance = 0.0f;
        // A nested layout is recursed into whether or not it is focus-enabled; a plain widget
        // counts only when focus-enabled, and other nodes not at all.
        if (auto* layout = dynamic_cast<Layout*>(node))
            distance = layout->distanceTo(base, nearest);
        else if (auto* widget = dynamic_cast<Widget*>(node); widget && widget->isFocusEnabled())
            distance = getWorldCentre(widget).distance(baseCentre);
        else
            continue;
        // std::trunc rather than an int cast: an empty layout inside answers the largest float.
        distance = std::trunc(distance);
        if (nearest ? distance < best : distance > best)
            best = distance;
    }
    return best;
}

Vec2 Layout::getWorldCentre(Widget* widget)
{
    if (!widget)
        return Vec2::ZERO;
    auto* layout = dynamic_cast<Layout*>(widget);
    // A layout's centre comes from its summed child size and a widget's from its content size,
    // both halved and converted from the node's local origin.
    const Size size = layout ? layout->getSummedChildSize() : widget->getContentSize();
    return widget->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
}

Size Layout::getSummedChildSize() const
{
    Size size;
    int widgetCount = 0;
    for (Node* node : getChildren())
    {
        if (auto* layout = dynamic_cast<Layout*>(node))
        {
            // A nested layout adds its own summed size; each widget adds its content size plus
            // half its horizontal and vertical margins. Example: margins of 4 on the left and 6 on
            // the right add 5 to the width.
            size = size + layout->getSummedChildSize();
        }
        else if (auto* widget = dynamic_cast<Widget*>(node))
        {
            ++widgetCount;
            const LayoutParameter* parameter = widget->getLayoutParameter();
            const Margin margin = parameter ? parameter->getMargin() : Margin();
            const Size& content = widget->getContentSize();
            size = size + Size(content.width + (margin.left + margin.right) / 2,
                               content.height + (margin.top + margin.bottom) / 2);
        }
    }
    // A list adds its children up along its axis only.
    if (widgetCount > 0)
    {
        // Dividing out the cross axis leaves its average. Example: a HORIZONTAL list of three
        // widgets 30 high sums to 90; shrink is 2/3, so the height becomes 90 - 60 = 30 while the
        // width stays summed.
        const float shrink = static_cast<float>(widgetCount - 1) / static_cast<float>(widgetCount);
        if (m_layoutType == Type::HORIZONTAL)
            size.height -= size.height * shrink;
        else if (m_layoutType == Type::VERTICAL)
            size.width -= size.width * shrink;
    }
    return size;
}

Widget* Layout::widgetChildFrom(ssize_t index) const
{
    const Vector<Node*>& children = getChildren();
    // Searches from index to the end, then wraps from 0 up to index. Example: four children with a
    // widget only at 1, and index 3, find nothing at 3 and then return child 1. A negative index
    // starts at 0.
    for (ssize_t i = std::max<ssize_t>(index, 0); i < children.size(); ++i)
    {
        if (auto* widget = dynamic_cast<Widget*>(children.at(i)))
            return widget;
    }
    for (ssize_t i = 0; i < index && i < children.size(); ++i)
    {
        if (auto* widget = dynamic_cast<Widget*>(children.at(i)))
            return widget;
    }
    return nullptr;
}

bool Layout::isLastWidgetInContainer(Widget* widget, FocusDirection direction) const
{
    // widget must not be null. A parent that is not a Layout ends the climb with the widget
    // counted as last in its container.
    auto* parent = dynamic_cast<Layout*>(widget->getParent());
    if (!parent)
        return true;
    const ssize_t index = parent->indexOfChildWidget(widget);
    const ssize_t last = parent->getChildren().size() - 1;
    const Type type = parent->getLayoutType();
    const bool horizontal = direction == FocusDirection::LEFT || direction == FocusDirection::RIGHT;
    // The result is true only if the widget sits at the edge facing the direction at every linear
    // level along that axis. Levels laid out on the other axis are passed through to their parent,
    // and any other layout type answers false.
    if (type == Type::HORIZONTAL)
    {
        if (!horizontal)
            return isLastWidgetInContainer(parent, direction);
        const bool atEdge = direction == FocusDirection::LEFT ? index == 0 : index == last;
        return atEdge && isLastWidgetInContainer(parent, direction);
    }
    if (type == Type::VERTICAL)
    {
        if (horizontal)
            return isLastWidgetInContainer(parent, direction);
        const bool atEdge = direction == FocusDirection::UP ? index == 0 : index == last;
        return atEdge && isLastWidgetInContainer(parent, direction);
    }
    return false;
}

bool Layout::isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const
{
    // The nearest loop-focus Layout ancestor decides: true when it lists along the direction's
    // axis, false for the other axis or a non-linear type. The climb stops at the first parent
    // that is not a Layout.
    for (auto* parent = dynamic_cast<Layout*>(widget->getParent()); parent;
         parent = dynamic_cast<Layout*>(parent->getParent()))
    {
        if (!parent->isLoopFocus())
            continue;
        const bool horizontal = direction == FocusDirection::LEFT || direction == FocusDirection::RIGHT;
        if (parent->getLayoutType() == Type::HORIZONTAL)
            return horizontal;
        if (parent->getLayoutType() == Type::VERTICAL)
            return !horizontal;
        return false;
    }
    return false;
}

Widget* Layout::nextFocusTarget(FocusDirection direction, Widget* current)
{
    const Vector<Node*>& children = getChildren();
    const ssize_t index = indexOfChildWidget(current);
    // An index of -1, meaning current is not a widget child here, skips the forward scan.
    for (ssize_t i = index + 1; index >= 0 && i < children.size(); ++i)
    {
        auto* child = dynamic_cast<Widget*>(children.at(i));
        if (child && child->isFocusEnabled())
            return focusChildAt(i, direction, current);
    }
    // Looping wraps to the first focusable child. With none, a current that is a layout is kept;
    // otherwise focus stays on getFocusedWidget().
    if (m_loopFocus)
    {
        for (ssize_t i = 0; i < children.size(); ++i)
        {
            auto* child = dynamic_cast<Widget*>(children.at(i));
            if (child && child->isFocusEnabled())
                return focusChildAt(i, direction, current);
        }
        return dynamic_cast<Layout*>(current) ? current : getFocusedWidget();
    }
    // At the far edge, focus leaves through the Widget search only when a looping ancestor runs
    // along this axis; otherwise it stays put.
    if (isLastWidgetInContainer(current, direction))
    {
        if (isWidgetAncestorSupportLoopFocus(this, direction))
            return Widget::findNextFocusedWidget(direction, this);
        return dynamic_cast<Layout*>(current) ? current : getFocusedWidget();
    }
    // Not at the edge of every enclosing level, so the base Widget search from this layout picks
    // the next target.
    return Widget::findNextFocusedWidget(direction, this);
}

Widget* Layout::previousFocusTarget(FocusDirection direction, Widget* current)
{
    const Vector<Node*>& children = getChildren();
    const ssize_t index = indexOfChildWidget(current);
    // An index of 0 or -1 skips the backward scan.
    for (ssize_t i = index - 1; index > 0 && i >= 0; --i)
    {
        auto* child = dynamic_cast<Widget*>(children.at(i));
        if (child && child->isFocusEnabled())
            return focusChildAt(i, direction, current);
    }
    if (m_loopFocus)
    {
        // Looping wraps to the last focusable child; the fallbacks below match those in
        // nextFocusTarget.
        for (ssize_t i = children.size() - 1; i >= 0; --i)
        {
            auto* child = dynamic_cast<Widget*>(children.at(i));
            if (child && child->isFocusEnabled())
                return focusChildAt(i, direction, current);
        }
        return dynamic_cast<Layout*>(current) ? current : getFocusedWidget();
    }
    if (isLastWidgetInContainer(current, direction))
    {
        if (isWidgetAncestorSupportLoopFocus(this, direction))
            return Widget::findNextFocusedWidget(direction, this);
        return dynamic_cast<Layout*>(current) ? current : getFocusedWidget();
    }
    return Widget::findNextFocusedWidget(direction, this);
}

Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    auto* parentLayout = dynamic_cast<Layout*>(getParent());
    // Passing mode: focus is entering this layout, or the layout itself holds it, so focus is
    // handed down or up instead of being searched for among siblings.
    if (m_isFocusPassing || isFocused())
    {
        // Consumed at once, so each passing request applies to a single call.
        m_isFocusPassing = false;
        if (m_passFocusToChild)
        {
            Widget* next = giveFocusToChild(direction, current);
            if (!next)
                return nullptr;
            // A Layout result means no plain child took the focus (it may be this layout itself),
            // so the parent is asked in passing mode with this as the current widget.
            if (dynamic_cast<Layout*>(next) && parentLayout)
            {
                parentLayout->m_isFocusPassing = true;
                return parentLayout->findNextFocusedWidget(direction, this);
            }
            return next;
        }
        // Without child passing, focus goes up to the parent layout; at the top, this layout keeps
        // it.
        if (!parentLayout)
            return this;
        parentLayout->m_isFocusPassing = true;
        return parentLayout->findNextFocusedWidget(direction, this);
    }

    // A current that is null, or neither focused nor a Layout, is returned unchanged.
    if (!current || !(current->isFocused() || dynamic_cast<Layout*>(current)))
        return current;

    // Along the layout's axis, focus moves forward or back through the children. Directions across
    // the axis fall through to the edge check below, and non-linear types keep current.
    switch (m_layoutType)
    {
    case Type::VERTICAL:
        if (direction == FocusDirection::DOWN)
            return nextFocusTarget(direction, current);
        if (direction == FocusDirection::UP)
            return previousFocusTarget(direction, current);
        break;
    case Type::HORIZONTAL:
        if (direction == FocusDirection::RIGHT)
            return nextFocusTarget(direction, current);
        if (direction == FocusDirection::LEFT)
            return previousFocusTarget(direction, current);
        break;
    default:
        return current;
    }
    // Across the axis, focus stays when current is at the edge and no ancestor loops that way;
    // otherwise the base Widget search takes over from this layout.
    if (isLastWidgetInContainer(current, direction) && !isWidgetAncestorSupportLoopFocus(current, direction))
        return current;
    return Widget::findNextFocusedWidget(direction, this);
}

} // namespace engine::ui
