/*
 * A layer the size of the window that holds menu items as children and follows one touch at a
 * time. A touch that begins on an item moves the menu from WAITING to TRACKING_TOUCH and selects
 * that item. Moves hit-test again with the camera saved at the start, and shift the selection. End
 * unselects the item and activates it if the menu is enabled; cancel only unselects. removeChild
 * and onExit clear the tracked item, so it is never left pointing at a removed child.
 */
#include "engine/ui/Menu.h"

#include "engine/core/Create.h"
#include "engine/core/StringUtils.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Touch.h"
#include "engine/ui/MenuItem.h"

#include <cstdarg>
#include <new>

namespace engine
{

Menu* Menu::create()
{
    return createWithArray(Vector<MenuItem*>());
}

// The argument list must end with a null item, which stops the loop.
Menu* Menu::create(MenuItem* item, ...)
{
    Vector<MenuItem*> items;
    va_list args;
    va_start(args, item);
    for (MenuItem* next = item; next; next = va_arg(args, MenuItem*))
        items.pushBack(next);
    va_end(args);
    return createWithArray(items);
}

Menu* Menu::createWithArray(const Vector<MenuItem*>& items)
{
    auto* menu = new (std::nothrow) Menu();
    return finishCreate(menu, menu && menu->initWithArray(items));
}

Menu::~Menu() = default;

bool Menu::init()
{
    return initWithArray(Vector<MenuItem*>());
}

bool Menu::initWithArray(const Vector<MenuItem*>& items)
{
    if (!Layer::init())
        return false;

    m_enabled = true;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    const Size& winSize = Director::getInstance()->getWinSize();
    setContentSize(winSize);
    setPosition(Vec2(winSize.width / 2.0f, winSize.height / 2.0f));

    int z = 0;
    // Items get z orders 0, 1, 2 and so on, in the order they were given.
    for (MenuItem* item : items)
        addChild(item, z++);

    m_selectedItem = nullptr;
    m_state = State::WAITING;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Bound to the virtual handlers so that subclasses replace them.
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    m_eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

std::string Menu::getDescription() const
{
    return StringUtils::format("<Menu | Tag = %d>", getTag());
}

void Menu::setOpacityModifyRGB(bool value)
{
    (void)value;
}

void Menu::removeChild(Node* child, bool cleanup)
{
    if (child && child == m_selectedItem)
        m_selectedItem = nullptr;
    Layer::removeChild(child, cleanup);
}

void Menu::onExit()
{
    // Leaving the scene mid-touch unselects the item and resets the state, so the next touch can
    // begin afresh.
    if (m_state == State::TRACKING_TOUCH)
    {
        if (m_selectedItem)
        {
            m_selectedItem->unselected();
            m_selectedItem = nullptr;
        }
        m_state = State::WAITING;
        m_selectedWithCamera = nullptr;
    }
    Layer::onExit();
}

bool Menu::onTouchBegan(Touch* touch, Event* event)
{
    (void)event;
    const Camera* camera = Camera::getVisitingCamera();
    if (m_state != State::WAITING || !isVisible() || !m_enabled || !camera)
        return false;
    // A hidden ancestor makes the menu ignore the touch, even when the menu itself is visible.
    for (Node* ancestor = getParent(); ancestor; ancestor = ancestor->getParent())
    {
        if (!ancestor->isVisible())
            return false;
    }

    RefPtr<Menu> keep(this);
    m_selectedItem = getItemForTouch(touch, camera);
    if (!m_selectedItem)
        return false;
    // Returning true claims the touch, so the moved, ended and cancelled calls follow.
    m_state = State::TRACKING_TOUCH;
    m_selectedWithCamera = camera;
    m_selectedItem->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event* event)
{
    (void)event;
    if (m_state != State::TRACKING_TOUCH)
        return;
    RefPtr<Menu> keep(this);
    MenuItem* current = getItemForTouch(touch, m_selectedWithCamera);
    // The same item, or null on both sides, means nothing changes. Leaving all items unselects the
    // current one but keeps tracking.
    if (current == m_selectedItem)
        return;
    if (m_selectedItem)
        m_selectedItem->unselected();
    m_selectedItem = current;
    if (m_selectedItem)
        m_selectedItem->selected();
}

void Menu::onTouchEnded(Touch* touch, Event* event)
{
    (void)touch;
    (void)event;
    // A callback may take this menu out of the scene.
    RefPtr<Menu> keep(this);
    if (m_state != State::TRACKING_TOUCH)
        return;
    m_state = State::WAITING;
    m_selectedWithCamera = nullptr;
    if (m_selectedItem)
    {
        // Held: the unselect may already drop the item from the menu.
        RefPtr<MenuItem> item(m_selectedItem);
        item->unselected();
        // A menu disabled during the touch still unselects, but does not activate.
        if (m_enabled)
            item->activate();
    }
}

void Menu::onTouchCancelled(Touch* touch, Event* event)
{
    (void)touch;
    (void)event;
    RefPtr<Menu> keep(this);
    if (m_state != State::TRACKING_TOUCH)
        return;
    m_state = State::WAITING;
    m_selectedWithCamera = nullptr;
    if (m_selectedItem)
    {
        RefPtr<MenuItem> item(m_selectedItem);
        item->unselected();
    }
}

MenuItem* Menu::getItemForTouch(Touch* touch, const Camera* camera)
{
    const Vec2 location = touch->getLocation();
    const Vector<Node*>& children = getChildren();
    // Walks from the last child to the first, so a later child wins where items overlap. Hidden
    // and disabled items are passed over.
    for (ssize_t i = children.size() - 1; i >= 0; --i)
    {
        auto* item = dynamic_cast<MenuItem*>(children.at(i));
        if (!item || !item->isVisible() || !item->isEnabled())
            continue;
        const Size& size = item->getContentSize();
        if (isScreenPointInRect(location, camera, item->getWorldToNodeTransform(),
                                Rect(0.0f, 0.0f, size.width, size.height), nullptr))
            return item;
    }
    return nullptr;
}

void Menu::alignItemsVerticallyWithPadding(float padding)
{
    // Starts at -padding so that n children add only n - 1 gaps. Example: scaled heights 40 and 20
    // with padding 10 give 70. The children are then centred at 15 and -25, spanning 35 down to
    // -35.
    float height = -padding;
    for (Node* child : getChildren())
        height += child->getContentSize().height * child->getScaleY() + padding;

    float y = height / 2.0f;
    for (Node* child : getChildren())
    {
        const float childHeight = child->getContentSize().height * child->getScaleY();
        child->setPosition(Vec2(0.0f, y - childHeight / 2.0f));
        y -= childHeight + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding)
{
    // Same scheme along x. Example: scaled widths 40 and 20 with padding 10 give 70, x starts at
    // -35, and the children are centred at -15 and 25.
    float width = -padding;
    for (Node* child : getChildren())
        width += child->getContentSize().width * child->getScaleX() + padding;

    float x = -width / 2.0f;
    for (Node* child : getChildren())
    {
        const float childWidth = child->getContentSize().width * child->getScaleX();
        child->setPosition(Vec2(x + childWidth / 2.0f, 0.0f));
        x += childWidth + padding;
    }
}

} // namespace engine
