/*
 * Drives Menu and its items with the UiFixture's simulated fingers. It checks which item a touch
 * selects, when the callback fires, and which touches the menu claims or lets through to a
 * listener added behind it. Items are 20 x 20 sprite items at the menu's origin plus an x offset,
 * so at offset 0 they cover screen x 22 to 42. Later tests pin MenuItemSprite image visibility,
 * MenuItemToggle index cycling, alignment arithmetic, and callbacks that remove the menu or item
 * in the middle of a tap.
 */
#include "engine/ui/Menu.h"

#include "engine/core/RefPtr.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Touch.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/MenuItemToggle.h"

#include "UiFixture.h"
#include "support/LogCapture.h"

#include <string>
#include <vector>

using engine::Menu;
using engine::MenuItem;
using engine::MenuItemSprite;
using engine::MenuItemToggle;
using engine::Node;
using engine::Ref;
using engine::Size;
using engine::Vec2;

namespace
{

// A bare, parentless node of the given size, used as an item image; an image that already has a
// parent is refused, as tested below.
Node* image(float width, float height)
{
    Node* node = Node::create();
    node->setContentSize(Size(width, height));
    return node;
}

// The menu's origin is the screen centre (32, 32).
constexpr float kCentre = 32.0f;

class MenuTest : public test::UiFixture
{
protected:
    // A 20 x 20 item at the menu's origin counting its activations.
    MenuItemSprite* addItem(Menu* menu, int* activations, float x = 0.0f)
    {
        // The callback captures the counter's address, so the int must outlive every tap in the
        // test.
        auto* item = MenuItemSprite::create(image(20, 20), image(20, 20), [activations](Ref*) { ++*activations; });
        item->setPosition(Vec2(x, 0.0f));
        menu->addChild(item);
        return item;
    }
    Menu* addMenu()
    {
        // Each menu goes straight into the fixture's scene, where the fixture's touches reach it.
        Menu* menu = Menu::create();
        scene->addChild(menu);
        return menu;
    }
};

TEST_F(MenuTest, TapActivatesOnceAtReleaseInside)
{
    Menu* menu = addMenu();
    int activations = 0;
    MenuItemSprite* item = addItem(menu, &activations);

    // Landing only selects: the selected image replaces the normal one and the menu tracks this
    // touch. The callback waits for the release.
    down(kCentre, kCentre);
    EXPECT_EQ(activations, 0);
    EXPECT_TRUE(item->isSelected());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_EQ(menu->getState(), Menu::State::TRACKING_TOUCH);

    up(kCentre, kCentre);
    EXPECT_EQ(activations, 1);
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(item->getNormalImage()->isVisible());
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
}

TEST_F(MenuTest, SlidingOffAndOnDecidesTheActivation)
{
    // Each case lands on the item's centre, moves through movesX and lifts at liftX. The item
    // counts as under the finger only while x lies strictly between 22 and 42.
    struct Case
    {
        std::vector<float> movesX; // finger x after landing on the item
        float liftX;
        int activations;
    };
    const Case cases[] = {
        {{kCentre + 5}, kCentre + 5, 1}, // stays on
        {{2.0f}, 2.0f, 0},               // slides off and lifts elsewhere
        {{2.0f, kCentre}, kCentre, 1},   // off and on again
    };
    for (const Case& c : cases)
    {
        Menu* menu = addMenu();
        int activations = 0;
        MenuItemSprite* item = addItem(menu, &activations);
        down(kCentre, kCentre);
        for (float x : c.movesX)
        {
            move(x, kCentre);
            const bool on = x > 22.0f && x < 42.0f;
            EXPECT_EQ(item->isSelected(), on);
            EXPECT_EQ(item->getNormalImage()->isVisible(), !on);
        }
        up(c.liftX, kCentre);
        EXPECT_EQ(activations, c.activations) << "lift at " << c.liftX;
        // Whatever the path, the release leaves the normal image showing.
        EXPECT_TRUE(item->getNormalImage()->isVisible());
        EXPECT_FALSE(item->getSelectedImage()->isVisible());
        // Removing the menu keeps later cases from landing on this item.
        menu->removeFromParent();
    }
}

TEST_F(MenuTest, LaterOfTwoOverlappingItemsWins)
{
    Menu* menu = addMenu();
    int first = 0;
    int second = 0;
    addItem(menu, &first);
    addItem(menu, &second, 5.0f);
    // x 34 falls on both items: the first covers 22 to 42, the second 27 to 47. The one added
    // later takes the tap.
    tap(kCentre + 2, kCentre);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(MenuTest, HiddenParentOrNoCameraIsNotClaimed)
{
    std::vector<std::string> behind;
    addListenerBehind(&behind);
    Node* parent = Node::create();
    scene->addChild(parent);
    Menu* menu = Menu::create();
    parent->addChild(menu);
    int activations = 0;
    addItem(menu, &activations);

    // With the parent hidden the menu claims nothing, so the listener behind sees both phases.
    parent->setVisible(false);
    tap(kCentre, kCentre);
    EXPECT_EQ(activations, 0);
    EXPECT_EQ(behind, (std::vector<std::string>{"began", "ended"}));

    parent->setVisible(true);
    // A touch built by hand and passed to onTouchBegan with no camera visiting is refused, and the
    // menu stays waiting.
    ASSERT_EQ(engine::Camera::getVisitingCamera(), nullptr);
    auto finger = engine::RefPtr<engine::Touch>::adopt(new engine::Touch());
    finger->setTouchInfo(7, kCentre, kHeight - kCentre);
    EXPECT_FALSE(menu->onTouchBegan(finger.get(), nullptr));
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
}

TEST_F(MenuTest, SecondFingerIsRefusedWhileTracking)
{
    std::vector<std::string> behind;
    addListenerBehind(&behind);
    Menu* menu = addMenu();
    int first = 0;
    int second = 0;
    addItem(menu, &first, -11.0f);
    addItem(menu, &second, 11.0f);

    // The items cover x 11 to 31 and 33 to 53. The second finger lands on the second item while
    // the first is tracked, so it is refused and goes to the listener behind. Only the first item
    // fires.
    down(kCentre - 11, kCentre, 1);
    down(kCentre + 11, kCentre, 2);
    EXPECT_EQ(behind, (std::vector<std::string>{"began"})); // the second finger went on
    up(kCentre + 11, kCentre, 2);
    up(kCentre - 11, kCentre, 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(MenuTest, ListenerBehindGetsOnlyTheMisses)
{
    std::vector<std::string> behind;
    addListenerBehind(&behind);
    Menu* menu = addMenu();
    int activations = 0;
    addItem(menu, &activations);

    // A hit is claimed and hidden from the listener behind; a miss at (2, 2) passes through.
    tap(kCentre, kCentre);
    EXPECT_TRUE(behind.empty());
    tap(2.0f, 2.0f);
    EXPECT_EQ(behind, (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(activations, 1);
}

TEST_F(MenuTest, DisabledWhileTrackingOnlyUnselects)
{
    Menu* menu = addMenu();
    int activations = 0;
    MenuItemSprite* item = addItem(menu, &activations);

    down(kCentre, kCentre);
    menu->setEnabled(false); // a popup opens above
    // The release after disabling unselects but does not fire. Taps while disabled fire nothing
    // until the menu is enabled again.
    up(kCentre, kCentre);
    EXPECT_EQ(activations, 0);
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);

    tap(kCentre, kCentre);
    EXPECT_EQ(activations, 0);
    menu->setEnabled(true);
    tap(kCentre, kCentre);
    EXPECT_EQ(activations, 1);
}

TEST_F(MenuTest, CancelledTouchUnselectsWithoutActivating)
{
    Menu* menu = addMenu();
    int activations = 0;
    MenuItemSprite* item = addItem(menu, &activations);
    down(kCentre, kCentre);
    // Cancel ends tracking like a release but never calls the callback.
    cancel(kCentre, kCentre);
    EXPECT_EQ(activations, 0);
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
}

TEST_F(MenuTest, DisabledItemWithoutDisabledImageLooksNormalButIsSkipped)
{
    std::vector<std::string> behind;
    addListenerBehind(&behind);
    Menu* menu = addMenu();
    int activations = 0;
    MenuItemSprite* item = addItem(menu, &activations);
    // With no disabled image set, disabling leaves the normal image visible. Yet the tap is not
    // claimed and both phases reach the listener behind.
    item->setEnabled(false);
    EXPECT_TRUE(item->getNormalImage()->isVisible());
    tap(kCentre, kCentre);
    EXPECT_EQ(activations, 0);
    EXPECT_EQ(behind.size(), 2u);

    Node* disabledImage = image(20, 20);
    // Once a disabled image is set, it shows tagged kDisabledTag in place of the normal image
    // while the item is disabled. Enabling swaps them back.
    item->setDisabledImage(disabledImage);
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    EXPECT_TRUE(disabledImage->isVisible());
    EXPECT_EQ(disabledImage->getTag(), MenuItemSprite::kDisabledTag);
    item->setEnabled(true);
    EXPECT_TRUE(item->getNormalImage()->isVisible());
    EXPECT_FALSE(disabledImage->isVisible());
}

TEST_F(MenuTest, NullNormalImageGivesAnItemThatIsNeverHit)
{
    test::LogCapture log;
    Menu* menu = addMenu();
    int activations = 0;
    // Creation without a normal image still returns an item, logs a warning and sizes it 0 x 0.
    // Taps miss it, and calling selected and unselected by hand fires nothing.
    auto* item = MenuItemSprite::create(nullptr, image(20, 20), [&](Ref*) { ++activations; });
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(log.contains("without a normal image", engine::LogLevel::Warning));
    EXPECT_EQ(item->getContentSize(), Size(0, 0));
    menu->addChild(item);
    tap(kCentre, kCentre);
    item->selected();
    item->unselected();
    EXPECT_EQ(activations, 0);
}

TEST_F(MenuTest, ImageWithAnotherParentIsRefused)
{
    test::LogCapture log;
    Node* owned = image(20, 20);
    scene->addChild(owned);
    // An image that already has a parent is not taken. The item has no normal image, the image
    // stays under the scene, and a warning is logged.
    auto* item = MenuItemSprite::create(owned, nullptr, nullptr);
    EXPECT_EQ(item->getNormalImage(), nullptr);
    EXPECT_EQ(owned->getParent(), scene);
    EXPECT_TRUE(log.contains("already has a parent", engine::LogLevel::Warning));
}

TEST_F(MenuTest, ToggleOfThreeAtIndexTwoGoesToZeroBeforeTheCallback)
{
    Menu* menu = addMenu();
    auto item = [] { return MenuItemSprite::create(image(20, 20), nullptr, nullptr); };
    std::vector<uint32_t> seen;
    // The callback records the index it sees; the list of sub-items is closed by nullptr.
    MenuItemToggle* toggle = MenuItemToggle::createWithCallback(
        [&seen](Ref* sender) { seen.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex()); }, item(),
        item(), item(), nullptr);
    ASSERT_NE(toggle, nullptr);
    ASSERT_EQ(toggle->getSubItems().size(), 3);
    menu->addChild(toggle);
    // Only the current sub-item is a child of the toggle, and it carries kCurrentItemTag.
    toggle->setSelectedIndex(2);
    EXPECT_EQ(toggle->getChildByTag(MenuItemToggle::kCurrentItemTag), toggle->getSubItems().at(2));
    EXPECT_EQ(toggle->getChildrenCount(), 1);

    // Activation advances the index before the callback, (2 + 1) % 3 = 0, so the callback reads 0.
    // The sub-item at index 2 is detached.
    tap(kCentre, kCentre);
    EXPECT_EQ(seen, (std::vector<uint32_t>{0}));
    EXPECT_EQ(toggle->getChildByTag(MenuItemToggle::kCurrentItemTag), toggle->getSubItems().at(0));
    EXPECT_EQ(toggle->getSubItems().at(2)->getParent(), nullptr);
}

TEST_F(MenuTest, ToggleKeepsItsIndexForBadRequests)
{
    test::LogCapture log;
    auto* empty = MenuItemToggle::createWithCallback(nullptr, nullptr);
    ASSERT_NE(empty, nullptr);
    empty->activate(); // no sub-items: nothing to divide by
    // Activation of the empty toggle logs a warning and the index stays kNoIndex.
    EXPECT_EQ(empty->getSelectedIndex(), MenuItemToggle::kNoIndex);
    EXPECT_TRUE(log.contains("without sub-items", engine::LogLevel::Warning));

    auto* two = MenuItemToggle::createWithCallback(nullptr, MenuItemSprite::create(image(10, 10), nullptr),
                                                   MenuItemSprite::create(image(10, 10), nullptr), nullptr);
    // Index 5 of two sub-items is refused with a warning naming it, and the index stays 0.
    two->setSelectedIndex(5);
    EXPECT_EQ(two->getSelectedIndex(), 0u);
    EXPECT_TRUE(log.contains("index 5", engine::LogLevel::Warning));
}

TEST_F(MenuTest, AlignmentCentresTheItemsOnTheOrigin)
{
    Menu* menu = addMenu();
    int unused = 0;
    for (int i = 0; i < 3; ++i)
        addItem(menu, &unused)->setContentSize(Size(40, 30));
    // Three 40-wide items with padding 10 span 3 * 40 + 2 * 10 = 140, from -70 to 70, so the
    // centres fall at -50, 0 and 50. y is set to 0.
    menu->alignItemsHorizontallyWithPadding(10);
    std::vector<float> xs;
    for (Node* child : menu->getChildren())
    {
        xs.push_back(child->getPosition().x);
        EXPECT_EQ(child->getPosition().y, 0.0f);
    }
    EXPECT_EQ(xs, (std::vector<float>{-50, 0, 50}));

    // Vertically, height 30 with padding 5 spans 100 with the first item on top, giving centres
    // 35, 0 and -35.
    menu->alignItemsVerticallyWithPadding(5);
    std::vector<float> ys;
    for (Node* child : menu->getChildren())
        ys.push_back(child->getPosition().y);
    EXPECT_EQ(ys, (std::vector<float>{35, 0, -35}));
}

// A callback that removes the menu, or the item, in each phase of the tap.
TEST_F(MenuTest, CallbacksMayRemoveTheirMenuOrItem)
{
    enum class Removes
    {
        MENU,
        ITEM
    };
    // Six runs: the menu or the item is removed during selected, unselected or the activation
    // callback, and each tap must still complete.
    for (Removes removes : {Removes::MENU, Removes::ITEM})
    {
        for (int phase = 0; phase < 3; ++phase) // selected, unselected, activated
        {
            Menu* menu = addMenu();
            // Reports the phase after the base selected or unselected behaviour has run.
            struct Item : MenuItemSprite
            {
                std::function<void(int)> onPhase;
                void selected() override
                {
                    MenuItemSprite::selected();
                    onPhase(0);
                }
                void unselected() override
                {
                    MenuItemSprite::unselected();
                    onPhase(1);
                }
            };
            // Built by hand so the subclass can be used; autorelease hands it to the pool.
            auto* item = new Item();
            item->init();
            item->setNormalImage(image(20, 20));
            item->setContentSize(Size(20, 20));
            item->setEnabled(true);
            item->autorelease();
            bool removed = false;
            // Removes at most once, and only in the chosen phase. menu and item are copied into
            // the lambda, while removed, phase and removes are captured by reference.
            auto remove = [&, menu, item](int at)
            {
                if (at != phase || removed)
                    return;
                removed = true;
                if (removes == Removes::MENU)
                    menu->removeFromParent();
                else
                    item->removeFromParent();
            };
            item->onPhase = remove;
            // Phase 2 is the activation callback.
            item->setCallback([&](Ref*) { remove(2); });
            menu->addChild(item);
            tap(kCentre, kCentre);
            EXPECT_TRUE(removed) << "phase " << phase;
            // One frame runs after the tap so any work left by the removal happens within this
            // case.
            frame();
            // When only the item was removed, the menu is still in the scene and is removed here.
            if (removes == Removes::ITEM)
                menu->removeFromParent();
        }
    }
}

} // namespace
