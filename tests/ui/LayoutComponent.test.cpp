/*
 * Checks how a LayoutComponent attached to a node sizes and places that node inside its parent
 * when refreshLayout runs. Defaults change nothing, and a percentage needs a parent before it
 * applies. Margins are derived from the resulting box, and a centred stretch is clamped at zero
 * width. A page view is laid out before its pages, so their children size against the new page
 * size.
 */
#include "engine/ui/LayoutComponent.h"

#include "engine/ui/PageView.h"
#include "engine/ui/Widget.h"

#include "support/GlTest.h"

#include <gtest/gtest.h>

using engine::Node;
using engine::Size;
using engine::Vec2;
using engine::ui::LayoutComponent;

namespace
{

using LayoutComponentTest = test::GlTest;

// Builds a parentless node of the given size at the given position.
Node* nodeOf(float w, float h, const Vec2& position = Vec2(0, 0))
{
    Node* node = Node::create();
    node->setContentSize(Size(w, h));
    node->setPosition(position);
    return node;
}

TEST_F(LayoutComponentTest, DefaultsChangeNothing)
{
    Node* parent = nodeOf(200, 100);
    Node* owner = nodeOf(30, 20, Vec2(17, 9));
    owner->setAnchorPoint(Vec2(0.25f, 0.75f));
    parent->addChild(owner);
    LayoutComponent* component = LayoutComponent::create();
    owner->addComponent(component);
    // The component is registered on its owner under the name "__ui_layout".
    EXPECT_EQ(owner->getComponent("__ui_layout"), component);
    component->refreshLayout();
    EXPECT_EQ(owner->getPosition(), Vec2(17, 9));
    EXPECT_EQ(owner->getContentSize(), Size(30, 20));
}

TEST_F(LayoutComponentTest, WithoutAParentOnlyThePercentageIsStored)
{
    Node* owner = nodeOf(30, 20, Vec2(5, 6));
    LayoutComponent* component = LayoutComponent::create();
    owner->addComponent(component);
    component->setUsingPercentContentSize(true);
    component->setPercentContentSize(Vec2(0.5f, 0.5f));
    // With no parent the percentage is kept, but neither the size nor the position moves.
    component->refreshLayout();
    EXPECT_FLOAT_EQ(component->getPercentWidth(), 0.5f);
    EXPECT_EQ(owner->getContentSize(), Size(30, 20));
    EXPECT_EQ(owner->getPosition(), Vec2(5, 6));
}

TEST_F(LayoutComponentTest, PercentSizeAndMargins)
{
    Node* parent = nodeOf(200, 100);
    Node* owner = nodeOf(30, 20, Vec2(40, 30));
    parent->addChild(owner);
    LayoutComponent* component = LayoutComponent::create();
    owner->addComponent(component);
    component->setUsingPercentContentSize(true);
    component->setPercentContentSize(Vec2(0.5f, 0.25f));
    // Half of 200 and a quarter of 100 give 100 x 25. With the owner at 40, 30 the margins are 40
    // left, 200 - 40 - 100 = 60 right, 30 bottom and 100 - 30 - 25 = 45 top.
    component->refreshLayout();
    EXPECT_EQ(owner->getContentSize(), Size(100, 25));
    EXPECT_FLOAT_EQ(component->getLeftMargin(), 40.0f);
    EXPECT_FLOAT_EQ(component->getRightMargin(), 60.0f);
    EXPECT_FLOAT_EQ(component->getBottomMargin(), 30.0f);
    EXPECT_FLOAT_EQ(component->getTopMargin(), 45.0f);
}

TEST_F(LayoutComponentTest, CentredStretchNeverGoesNegative)
{
    Node* parent = nodeOf(200, 100);
    Node* owner = nodeOf(30, 20);
    owner->setAnchorPoint(Vec2(0.5f, 0.5f));
    parent->addChild(owner);
    LayoutComponent* component = LayoutComponent::create();
    owner->addComponent(component);
    component->setHorizontalEdge(LayoutComponent::HorizontalEdge::Center);
    component->setStretchWidthEnabled(true);
    component->setLeftMargin(20);
    component->setRightMargin(30);
    // The width fills 200 - 20 - 30 = 150, and the centred anchor puts x at 20 + 150 / 2 = 95.
    component->refreshLayout();
    EXPECT_EQ(owner->getContentSize().width, 150.0f);
    EXPECT_EQ(owner->getPosition().x, 95.0f);

    component->setLeftMargin(150);
    component->setRightMargin(100);
    // Margins of 150 and 100 exceed the 200 width, so the width is clamped at 0 instead of -50.
    component->refreshLayout();
    EXPECT_EQ(owner->getContentSize().width, 0.0f);
}

TEST_F(LayoutComponentTest, RefreshLaysOutAPageViewBeforeItsPages)
{
    Node* parent = nodeOf(300, 200);
    engine::ui::PageView* view = engine::ui::PageView::create();
    parent->addChild(view);
    auto* page = engine::ui::Layout::create();
    view->addPage(page);
    Node* inPage = nodeOf(10, 10);
    page->addChild(inPage);
    LayoutComponent* inner = LayoutComponent::create();
    inPage->addComponent(inner);
    inner->setUsingPercentContentSize(true);

    LayoutComponent* component = LayoutComponent::create();
    view->addComponent(component);
    component->setUsingPercentContentSize(true);
    component->setPercentContentSize(Vec2(0.5f, 0.5f));
    inner->setPercentContentSize(Vec2(0.5f, 0.5f)); // of the page, still 0 x 0
    // Setting the percentage applies it at once, against the page's current size.
    EXPECT_EQ(inPage->getContentSize(), Size(0, 0));
    component->refreshLayout();
    // The view took 150 x 100, its layout gave the page that size, then the page's child followed.
    EXPECT_EQ(page->getContentSize(), Size(150, 100));
    EXPECT_EQ(inPage->getContentSize(), Size(75, 50));
}

} // namespace
