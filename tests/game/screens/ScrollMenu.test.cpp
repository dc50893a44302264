/*
 * Checks a menu placed inside a scrolling list. The list takes the menu as its inner content under
 * the name "menu". A touch that barely moves activates the button beneath it. A longer drag
 * scrolls the list instead and clears every selection. A touch below the visible view reaches no
 * button. The view's rectangle in world space follows negative parent scales. The fixture builds
 * five 100-point buttons and places the list at (100, 100) with scrolling set to the top.
 */
#include "game/screens/ScrollMenu.h"

#include "engine/core/RefPtr.h"
#include "engine/ui/Layout.h"
#include "engine/ui/MenuItemSprite.h"

#include "game/screens/ScrollViewEx.h"

#include "ui/UiFixture.h"

#include <string>
#include <vector>

using engine::MenuItem;
using engine::MenuItemSprite;
using engine::Node;
using engine::Ref;
using engine::Size;
using engine::Vec2;

namespace
{

// A bare node of the given size serves as a button image; tests of touch need no texture.
Node* image(float width, float height)
{
    Node* node = Node::create();
    node->setContentSize(Size(width, height));
    return node;
}

// Five 100 x 100 buttons stacked in a 100 x 500 menu, shown through a 100 x 200 vertical list at
// (100, 100) scrolled to the top: buttons 3 and 4 are visible, button 4 on top (screen y 200 to 300).
class ScrollMenuTest : public test::UiFixture
{
protected:
    Size viewSize() const override { return Size(320, 480); }

    void SetUp() override
    {
        UiFixture::SetUp();
        if (HasFatalFailure())
            return;
        engine::Vector<MenuItem*> items;
        for (int i = 0; i < 5; ++i)
        {
            auto* item =
                MenuItemSprite::create(image(100, 100), image(100, 100), [this, i](Ref*) { activated.push_back(i); });
            // Button i is centred at menu y 50 + 100i, so it covers menu y 100i to 100i + 100;
            // button 4 spans 400 to 500.
            item->setPosition(Vec2(50.0f, 50.0f + 100.0f * i));
            items.pushBack(item);
            buttons.push_back(item);
        }
        menu = ScrollMenu::createWithArray(items);
        ASSERT_NE(menu, nullptr);
        menu->setContentSize(Size(100, 500));
        menu->setPosition(Vec2(0.0f, 0.0f));
        list = ScrollViewEx::create(menu);
        ASSERT_NE(list, nullptr);
        list->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
        // With bounce off, a drag cannot carry the content past its ends, so the inner position
        // stays predictable.
        list->setBounceEnabled(false);
        list->setContentSize(Size(100, 200));
        list->setPosition(Vec2(100.0f, 100.0f));
        // Jumping to the top puts the inner container at y 200 - 500 = -300, so menu y 300 to 500
        // (buttons 3 and 4) fills the view.
        list->jumpToTop();
        scene->addChild(list);
        // One frame lets the list apply its layout before any touch is sent.
        frame();
    }

    float innerY() const { return list->getInnerContainerPosition().y; }

    ScrollMenu* menu = nullptr;
    ScrollViewEx* list = nullptr;
    std::vector<MenuItemSprite*> buttons;
    std::vector<int> activated;
};

TEST_F(ScrollMenuTest, TheMenuIsTheListsNamedContent)
{
    EXPECT_EQ(list->getInnerContainer()->getChildByName("menu"), menu);
    EXPECT_EQ(menu->getLocalZOrder(), 1);
    EXPECT_EQ(list->getInnerContainerSize(), Size(100, 500));
    // The -300 worked out above is the 500-point content less the 200-point view, seen from the
    // top.
    EXPECT_EQ(innerY(), -300.0f);
}

TEST_F(ScrollMenuTest, ATapThatBarelyMovesActivatesTheButton)
{
    // Screen y 250 is list y 150 and, with the container at -300, menu y 450, which lies inside
    // button 4.
    down(150.0f, 250.0f);
    // A 3-point slide still counts as a tap.
    move(150.0f, 253.0f);
    up(150.0f, 253.0f);
    EXPECT_EQ(activated, (std::vector<int>{4}));
}

TEST_F(ScrollMenuTest, ADragScrollsAndActivatesNothing)
{
    const float before = innerY();
    // Screen y 150 maps to menu y 350, inside button 3.
    down(150.0f, 150.0f);
    move(150.0f, 153.0f);
    // At 3 points the button is still selected. The moves that follow turn the touch into a
    // scroll.
    EXPECT_TRUE(buttons[3]->isSelected());
    move(150.0f, 156.0f); // 6 points
    for (float y = 160.0f; y <= 200.0f; y += 10.0f)
        move(150.0f, y);
    // Dragging the finger upward raises the inner container's y.
    EXPECT_GT(innerY(), before);
    up(150.0f, 200.0f);
    EXPECT_TRUE(activated.empty());
    for (MenuItemSprite* button : buttons)
        EXPECT_FALSE(button->isSelected());
    // The menu returns to waiting, so a later touch starts with no tracked item.
    EXPECT_EQ(menu->getState(), engine::Menu::State::WAITING);
}

TEST_F(ScrollMenuTest, ATouchOnAClippedButtonActivatesNothing)
{
    // Button 2 lies below the view, at screen y 0 to 100.
    down(150.0f, 50.0f);
    up(150.0f, 50.0f);
    EXPECT_TRUE(activated.empty());
    EXPECT_FALSE(buttons[2]->isSelected());

    // A finger that slides 4 points, out of the view, lifts without activating.
    down(150.0f, 102.0f);
    move(150.0f, 98.0f);
    up(150.0f, 98.0f);
    EXPECT_TRUE(activated.empty());

    // The next plain tap works again.
    down(150.0f, 150.0f);
    up(150.0f, 150.0f);
    // Screen y 150 is button 3 again, which shows the earlier refused touches left no state
    // behind.
    EXPECT_EQ(activated, (std::vector<int>{3}));
}

TEST_F(ScrollMenuTest, AShortMenuGetsAContainerOfTheViewsSize)
{
    engine::Vector<MenuItem*> items;
    // A single 50-point button in a 50-point menu is far shorter than the 200-point view.
    items.pushBack(MenuItemSprite::create(image(100, 50), image(100, 50), [this](Ref*) { activated.push_back(9); }));
    auto* shortMenu = ScrollMenu::createWithArray(items);
    shortMenu->setContentSize(Size(100, 50));
    auto* shortList = ScrollViewEx::create(shortMenu);
    shortList->setContentSize(Size(100, 200));
    // A menu shorter than the view gets an inner container stretched to the view's size, so the
    // content can never sit in a smaller container than the view.
    EXPECT_EQ(shortList->getInnerContainerSize(), Size(100, 200));
    // Creating a list with no menu returns null.
    EXPECT_EQ(ScrollViewEx::create(nullptr), nullptr);
}

TEST_F(ScrollMenuTest, TheViewRectangleFollowsNegativeScales)
{
    Node* flipped = Node::create();
    flipped->setScaleX(-2.0f);
    flipped->setPosition(Vec2(300.0f, 0.0f));
    // keep holds a reference so that removeFromParent does not free the list before it is added
    // under the flipped node.
    engine::RefPtr<ScrollViewEx> keep(list);
    list->removeFromParent();
    flipped->addChild(list);
    scene->addChild(flipped);
    const engine::Rect rect = list->getViewRectInWorld();
    // Under a parent at x 300 with x scale -2, the list's local x 100 to 200 maps to world 100
    // down to -100, so the rectangle starts at -100 and is 200 wide. The height is not scaled.
    EXPECT_FLOAT_EQ(rect.origin.x, 300.0f - 2.0f * 100.0f - 200.0f);
    EXPECT_FLOAT_EQ(rect.size.width, 200.0f);
    EXPECT_FLOAT_EQ(rect.size.height, 200.0f);
}

} // namespace
