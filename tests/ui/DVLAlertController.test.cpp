#include "engine/ui/alerts/DVLAlertController.h"

#include "engine/core/RefPtr.h"
#include "engine/scene/EventKeyboard.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/alerts/DVLAlertAction.h"
#include "engine/ui/alerts/DVLAlertManager.h"

#include "UiFixture.h"

#include <algorithm>
#include <string>
#include <vector>

using engine::Color4B;
using engine::DVLAlertAction;
using engine::DVLAlertController;
using engine::DVLAlertManager;
using engine::EventKeyboard;
using engine::Node;
using engine::RefPtr;
using engine::Vec2;

namespace
{

class DVLAlertControllerTest : public test::UiFixture
{
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        DVLAlertController::setFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    }

    // An action that appends its title to `ran`.
    DVLAlertAction* action(const std::string& title, int style)
    {
        return DVLAlertAction::actionWithTitle(title, style,
                                               [this](DVLAlertAction* tapped) { ran.push_back(tapped->getTitle()); });
    }

    bool managerHolds(const DVLAlertController* controller) const
    {
        const auto& held = DVLAlertManager::sharedManager()->alertControllers();
        return std::any_of(held.begin(), held.end(),
                           [controller](const auto& each) { return each.get() == controller; });
    }

    // Centre of an action's button on the screen.
    Vec2 buttonCentre(DVLAlertController* controller, int index)
    {
        Node* button = controller->getButton(index);
        const engine::Size& size = button->getContentSize();
        return button->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    }

    void back()
    {
        EventKeyboard pressed(EventKeyboard::KeyCode::KEY_BACK, true);
        EventKeyboard released(EventKeyboard::KeyCode::KEY_BACK, false);
        director->getEventDispatcher()->dispatchEvent(&pressed);
        director->getEventDispatcher()->dispatchEvent(&released);
    }

    std::vector<std::string> ran;
};

TEST_F(DVLAlertControllerTest, ActionSheetPutsItsCancelActionLastAndKeepsIndices)
{
    RefPtr<DVLAlertController> sheet(DVLAlertController::alertControllerWithTitle("T", "M", 1));
    sheet->addAction(action("B", 1));
    sheet->addAction(action("A", 0));
    sheet->addAction(action("C", 2));
    EXPECT_EQ(sheet->cancelButtonIndex(), 0);
    EXPECT_EQ(sheet->buttonOrder(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(sheet->textFields(), nullptr);

    RefPtr<DVLAlertController> alert(DVLAlertController::alertControllerWithTitle("T", "M", 0));
    alert->addAction(action("B", 1));
    alert->addAction(action("A", 0));
    EXPECT_EQ(alert->buttonOrder(), (std::vector<int>{0, 1}));
    ASSERT_NE(alert->textFields(), nullptr);
    EXPECT_TRUE(alert->textFields()->empty());
}

TEST_F(DVLAlertControllerTest, SheetWithDefaultThenCancelShowsCancelAtIndexOneAtTheBottom)
{
    DVLAlertController* sheet = DVLAlertController::alertControllerWithTitle("T", "", 1);
    sheet->addAction(action("A", 0));
    sheet->addAction(action("B", 1));
    EXPECT_EQ(sheet->cancelButtonIndex(), 1);
    sheet->present();
    frame();
    EXPECT_LT(buttonCentre(sheet, 1).y, buttonCentre(sheet, 0).y);
    back();
    EXPECT_EQ(ran, (std::vector<std::string>{"B"}));
}

TEST_F(DVLAlertControllerTest, ManagerHoldsTheControllerUntilAButtonDismissesIt)
{
    DVLAlertController* alert = DVLAlertController::alertControllerWithTitle("T", "M", 0);
    alert->addAction(action("Yes", 0));
    alert->addAction(action("No", 0));
    alert->present();
    frame(); // the autorelease pool lets go of the caller's reference
    ASSERT_TRUE(managerHolds(alert));
    EXPECT_EQ(alert->getLayer()->getParent(), director->getNotificationNode());

    const Vec2 no = buttonCentre(alert, 1);
    tap(no.x, no.y);
    EXPECT_EQ(ran, (std::vector<std::string>{"No"}));
    EXPECT_FALSE(managerHolds(alert));
    EXPECT_TRUE(director->getNotificationNode()->getChildren().empty());
}

TEST_F(DVLAlertControllerTest, ClickBeyondTheActionsRunsNothingButDismisses)
{
    DVLAlertController* alert = DVLAlertController::alertControllerWithTitle("T", "M", 0);
    alert->addAction(action("OK", 0));
    alert->present();
    RefPtr<DVLAlertController> keep(alert);
    alert->clickedButtonAtIndex(5);
    EXPECT_TRUE(ran.empty());
    EXPECT_FALSE(alert->isPresented());
}

TEST_F(DVLAlertControllerTest, DrawsDimAndPanelOverTheScene)
{
    scene->addChild(engine::LayerColor::create(Color4B(200, 0, 0, 255)));
    DVLAlertController* alert = DVLAlertController::alertControllerWithTitle("Title", "Message", 0);
    alert->addAction(action("OK", 0));
    alert->present();
    frame();

    // Dim: the scene shows darkened but not hidden.
    const Color4B corner = readPixel(1, 1);
    EXPECT_NEAR(corner.r, 200 * 0.6, 3);
    EXPECT_EQ(corner.g, 0);

    // Panel: light grey at its left edge, near its top, beside the centred title.
    const Node* panel = alert->getLayer()->getChildren().at(0);
    EXPECT_EQ(panel->getChildrenCount(), 3); // title, message and button all drawn
    const engine::Rect box = panel->getBoundingBox();
    const Color4B edge = readPixel(static_cast<int>(box.getMinX()) + 1, static_cast<int>(box.getMaxY()) - 2);
    EXPECT_EQ(edge.r, 242);
    EXPECT_EQ(edge.g, 242);
    EXPECT_EQ(edge.b, 242);
    // Outside the panel the dim shows.
    EXPECT_NEAR(readPixel(static_cast<int>(box.getMinX()) - 2, 32).r, 120, 3);

    // The button is lighter than the panel.
    const Vec2 ok = buttonCentre(alert, 0);
    EXPECT_EQ(readPixel(static_cast<int>(box.getMinX()) + 1, static_cast<int>(ok.y)).r, 252);

    alert->clickedButtonAtIndex(0);
    frame();
    EXPECT_EQ(readPixel(1, 1).r, 200);
}

TEST_F(DVLAlertControllerTest, NoTouchReachesTheSceneBelow)
{
    std::vector<std::string> heard;
    addListenerBehind(&heard);
    DVLAlertController* alert = DVLAlertController::alertControllerWithTitle("T", "M", 0);
    alert->addAction(action("OK", 0));
    alert->present();
    frame();

    tap(1, 1);   // on the dim
    tap(32, 62); // above the panel
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(alert->isPresented());

    const Vec2 ok = buttonCentre(alert, 0);
    down(ok.x, ok.y);
    up(1, 1); // lifted off the button: nothing runs
    EXPECT_TRUE(ran.empty());
    tap(ok.x, ok.y);
    EXPECT_EQ(ran, (std::vector<std::string>{"OK"}));
    EXPECT_TRUE(heard.empty());

    tap(1, 1); // dismissed: the scene hears again
    EXPECT_EQ(heard, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(DVLAlertControllerTest, BackRunsTheCancelActionAndNeverReachesTheScene)
{
    int sceneBacks = 0;
    engine::Layer* layer = engine::Layer::create();
    scene->addChild(layer);
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [&sceneBacks](EventKeyboard::KeyCode, engine::Event*) { ++sceneBacks; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, layer);

    DVLAlertController* alert = DVLAlertController::alertControllerWithTitle("T", "M", 0);
    alert->addAction(action("Go", 0));
    alert->addAction(action("Stop", 1));
    alert->present();
    frame();
    back();
    EXPECT_EQ(ran, (std::vector<std::string>{"Stop"}));
    EXPECT_EQ(sceneBacks, 0);
    EXPECT_FALSE(managerHolds(alert));

    // Without a cancel action back is taken but the alert stays.
    DVLAlertController* plain = DVLAlertController::alertControllerWithTitle("T", "M", 0);
    plain->addAction(action("OK", 0));
    plain->present();
    back();
    EXPECT_TRUE(plain->isPresented());
    EXPECT_EQ(sceneBacks, 0);
    plain->clickedButtonAtIndex(0);
    back();
    EXPECT_EQ(sceneBacks, 1);
}

} // namespace
