/*
 * Tests DVLAlertController together with DVLAlertManager and AlertTextField. Alerts and action
 * sheets are built from DVLAlertActions, which here record their titles in `ran`. Once presented,
 * a controller sits on the director's notification node and the manager holds it after the
 * autorelease pool drops the caller's reference. A button, clickedButtonAtIndex or the back key
 * then dismisses it, removing it from the manager and its layer from the node. The tests check
 * button order and cancel index, text field creation per style, typing through the shared
 * IMEDispatcher, pixels of the dim and panel, and that touches and back presses do not reach the
 * scene.
 */
#include "engine/ui/alerts/DVLAlertController.h"

#include "engine/core/IMEDispatcher.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/EventKeyboard.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/alerts/AlertTextField.h"
#include "engine/ui/alerts/DVLAlertAction.h"
#include "engine/ui/alerts/DVLAlertManager.h"

#include "UiFixture.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <cmath>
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
        // Every alert and text field in these tests lays out text with this one font file.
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
        // Compares addresses only, so a controller can be looked for after the manager has let it
        // go.
        const auto& held = DVLAlertManager::sharedManager()->alertControllers();
        return std::any_of(held.begin(), held.end(),
                           [controller](const auto& each) { return each.get() == controller; });
    }

    // Centre of an action's button on the screen.
    Vec2 buttonCentre(DVLAlertController* controller, int index)
    {
        // `index` is the action's index in addAction order, not its place on screen, as the sheet
        // test shows.
        Node* button = controller->getButton(index);
        const engine::Size& size = button->getContentSize();
        return button->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    }

    void back()
    {
        // Back is sent as a press then a release; the scene's own listener below reacts to
        // releases.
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
    // B is the style-1 action and was added first, so the cancel index is 0 even though it is
    // drawn last.
    EXPECT_EQ(sheet->cancelButtonIndex(), 0);
    // On a sheet, A and C keep their order and the cancel action B moves to the end; a plain alert
    // keeps the order they were added in.
    EXPECT_EQ(sheet->buttonOrder(), (std::vector<int>{1, 2, 0}));
    // A sheet has no field list at all, while an alert has an empty one.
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
    // A smaller y is lower on screen: the cancel action, index 1, is drawn below index 0.
    EXPECT_LT(buttonCentre(sheet, 1).y, buttonCentre(sheet, 0).y);
    back();
    // Back runs the cancel action, B.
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
    // The alert layer sits on the notification node, not in the running scene.
    EXPECT_EQ(alert->getLayer()->getParent(), director->getNotificationNode());

    const Vec2 no = buttonCentre(alert, 1);
    tap(no.x, no.y);
    EXPECT_EQ(ran, (std::vector<std::string>{"No"}));
    EXPECT_FALSE(managerHolds(alert));
    // Dismissal also removes the layer, leaving the notification node with no children.
    EXPECT_TRUE(director->getNotificationNode()->getChildren().empty());
}

TEST_F(DVLAlertControllerTest, ClickBeyondTheActionsRunsNothingButDismisses)
{
    DVLAlertController* alert = DVLAlertController::alertControllerWithTitle("T", "M", 0);
    alert->addAction(action("OK", 0));
    alert->present();
    // The extra reference keeps `alert` alive after dismissal drops the manager's hold, so
    // isPresented can still be asked.
    RefPtr<DVLAlertController> keep(alert);
    // Index 5 has no action: nothing runs, yet the alert is dismissed.
    alert->clickedButtonAtIndex(5);
    EXPECT_TRUE(ran.empty());
    EXPECT_FALSE(alert->isPresented());
}

TEST_F(DVLAlertControllerTest, TextEntryStylesMakeTheirFieldsBeforeTheAddedOnes)
{
    struct Case
    {
        int style;
        std::vector<bool> secure;
        std::vector<std::string> placeholders;
    };
    const Case cases[] = {
        {0, {}, {}}, {1, {true}, {""}}, {2, {false}, {""}}, {3, {false, true}, {"Login", "Password"}}, {7, {}, {}},
    };
    for (const Case& c : cases)
    {
        RefPtr<DVLAlertController> alert(DVLAlertController::alertControllerWithTitle("T", "M", 0));
        // Style 3 first, so the added field is created while style fields already exist and the
        // next setAlertViewStyle must rebuild around it.
        alert->setAlertViewStyle(3);
        engine::AlertTextField* added = alert->addTextFieldWithConfigurationHandler(
            [](engine::AlertTextField* field) { field->setPlaceholder("Added"); });
        alert->setAlertViewStyle(c.style);
        EXPECT_EQ(alert->getAlertViewStyle(), c.style);
        const auto* fields = alert->textFields();
        ASSERT_NE(fields, nullptr);
        // Style fields come first, plus the one added field: style 3 gives 3 fields, styles 0 and
        // 7 give just the added one.
        ASSERT_EQ(fields->size(), c.secure.size() + 1) << "style " << c.style;
        for (size_t i = 0; i < c.secure.size(); ++i)
        {
            EXPECT_EQ((*fields)[i]->isSecureTextEntry(), c.secure[i]) << "style " << c.style << " field " << i;
            EXPECT_EQ((*fields)[i]->getPlaceholder(), c.placeholders[i]);
        }
        // The added field stays last and keeps its placeholder through every restyle.
        EXPECT_EQ(fields->back().get(), added);
        EXPECT_EQ(added->getPlaceholder(), "Added");
    }

    RefPtr<DVLAlertController> sheet(DVLAlertController::alertControllerWithTitle("Sheet", "", 1));
    // A sheet takes the style value, yet it still has no field list and refuses added fields with
    // a warning.
    sheet->setAlertViewStyle(3);
    EXPECT_EQ(sheet->getAlertViewStyle(), 3);
    test::LogCapture log;
    EXPECT_EQ(sheet->addTextFieldWithConfigurationHandler(nullptr), nullptr);
    EXPECT_TRUE(log.contains("action sheet \"Sheet\" takes no text field", engine::LogLevel::Warning));
    EXPECT_EQ(sheet->textFields(), nullptr);
}

// Login and password: the first field has the keyboard when the alert shows,
// Return moves on, a tap picks a field, and the action reads what was typed.
TEST_F(DVLAlertControllerTest, ActionsReadWhatWasTypedIntoTheFields)
{
    engine::IMEDispatcher* keyboard = engine::IMEDispatcher::sharedDispatcher();
    auto type = [keyboard](const std::string& text) { keyboard->dispatchInsertText(text.data(), text.size()); };
    DVLAlertController* alert = DVLAlertController::alertControllerWithTitle("Sign in", "", 0);
    alert->setAlertViewStyle(3);
    std::vector<std::string> read;
    alert->addAction(DVLAlertAction::actionWithTitle("OK", 0,
                                                     [alert, &read](DVLAlertAction*)
                                                     {
                                                         for (const auto& field : *alert->textFields())
                                                             read.push_back(field->getText());
                                                     }));
    alert->present();
    frame();
    engine::AlertTextField* login = (*alert->textFields())[0].get();
    engine::AlertTextField* password = (*alert->textFields())[1].get();
    // Presenting gives the keyboard to the first field.
    EXPECT_TRUE(login->isAttachedWithIME());

    // The newline moves the keyboard from login to password.
    type("me\n");
    EXPECT_TRUE(password->isAttachedWithIME());
    type("pw");
    keyboard->dispatchDeleteBackward();
    // "pw" less its last character plus "W" gives "pW": two characters, two mask glyphs.
    type("W");
    EXPECT_EQ(password->getDisplayedText(), "\xE2\x80\xA2\xE2\x80\xA2");

    const engine::Size& size = login->getContentSize();
    const Vec2 loginCentre = login->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    // Tapping a field takes the keyboard back to it, and "!" is appended to "me".
    tap(loginCentre.x, loginCentre.y);
    EXPECT_TRUE(login->isAttachedWithIME());
    type("!");

    const Vec2 ok = buttonCentre(alert, 0);
    tap(ok.x, ok.y);
    // The action reads the fields in list order while the alert is still being dismissed.
    EXPECT_EQ(read, (std::vector<std::string>{"me!", "pW"}));
    EXPECT_EQ(keyboard->getAttachedDelegate(), nullptr) << "dismissing gives the keyboard up";
}

TEST_F(DVLAlertControllerTest, FieldsAreDrawnInThePanelAndTextStaysInsideItsBox)
{
    // A white layer under the alert, so field text is the only near-black ink.
    scene->addChild(engine::LayerColor::create(Color4B(255, 255, 255, 255)));
    DVLAlertController* alert = DVLAlertController::alertControllerWithTitle("", "", 0);
    // A null configuration handler is accepted for an alert.
    alert->addTextFieldWithConfigurationHandler(nullptr);
    alert->addAction(action("OK", 0));
    alert->present();
    engine::AlertTextField* field = (*alert->textFields())[0].get();
    // Text far taller than the box, so that only clipping keeps it inside.
    field->setFontSize(24.0f);
    frame();
    const engine::Rect box = field->getBoundingBox();
    const Vec2 origin = field->getParent()->convertToWorldSpace(box.origin);
    // The box is shrunk to whole pixels strictly inside it: an origin x of 20.3 gives x0 = 22.
    const int x0 = static_cast<int>(std::ceil(origin.x)) + 1;
    const int x1 = static_cast<int>(origin.x + box.size.width) - 1;
    const int y0 = static_cast<int>(std::ceil(origin.y)) + 1;
    const int y1 = static_cast<int>(origin.y + box.size.height) - 1;
    ASSERT_LT(x0, x1);
    ASSERT_LE(y0, y1);
    auto darkIn = [](int left, int right, int bottom, int top)
    {
        // Field text is near black; the dimmed white scene, the panel and the
        // blue button titles are not.
        int dark = 0;
        for (int y = bottom; y <= top; ++y)
            for (int x = left; x <= right; ++x)
            {
                const Color4B pixel = readPixel(x, y);
                dark += pixel.r < 100 && pixel.g < 100 && pixel.b < 100 ? 1 : 0;
            }
        return dark;
    };
    // Before typing, the field's centre is plain white.
    EXPECT_EQ(readPixel((x0 + x1) / 2, (y0 + y1) / 2), Color4B(255, 255, 255, 255)) << "an empty white box";

    const std::string text = "WWWWWWWW";
    engine::IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), text.size());
    frame();
    EXPECT_GT(darkIn(x0, x1, y0, y1), 0) << "typed text shows in the box";
    // Rows one pixel past the top and bottom edges of the box, scanned five rows deep.
    const int above = static_cast<int>(std::ceil(origin.y + box.size.height)) + 1;
    const int below = static_cast<int>(std::floor(origin.y)) - 1;
    EXPECT_EQ(darkIn(x0, x1, above, above + 4), 0) << "nothing drawn above the box";
    EXPECT_EQ(darkIn(x0, x1, below - 4, below), 0) << "nothing drawn below the box";
    // Dismissed here so no alert is left presented after the test.
    alert->clickedButtonAtIndex(0);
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
    // The dim leaves 60 % of the scene: 200 red becomes about 120, and green stays 0.
    EXPECT_NEAR(corner.r, 200 * 0.6, 3);
    EXPECT_EQ(corner.g, 0);

    // Panel: light grey at its left edge, near its top, beside the centred title.
    const Node* panel = alert->getLayer()->getChildren().at(0);
    EXPECT_EQ(panel->getChildrenCount(), 3); // title, message and button all drawn
    const engine::Rect box = panel->getBoundingBox();
    // Sampled one pixel in from the panel's left edge and two below its top, clear of the centred
    // title.
    const Color4B edge = readPixel(static_cast<int>(box.getMinX()) + 1, static_cast<int>(box.getMaxY()) - 2);
    EXPECT_EQ(edge.r, 242);
    EXPECT_EQ(edge.g, 242);
    EXPECT_EQ(edge.b, 242);
    // Outside the panel the dim shows.
    EXPECT_NEAR(readPixel(static_cast<int>(box.getMinX()) - 2, 32).r, 120, 3);

    // The button is lighter than the panel.
    const Vec2 ok = buttonCentre(alert, 0);
    // At the button's height, the same x reads 252, lighter than the panel's 242.
    EXPECT_EQ(readPixel(static_cast<int>(box.getMinX()) + 1, static_cast<int>(ok.y)).r, 252);

    alert->clickedButtonAtIndex(0);
    frame();
    // After dismissal the scene's red is back to its full 200.
    EXPECT_EQ(readPixel(1, 1).r, 200);
}

TEST_F(DVLAlertControllerTest, NoTouchReachesTheSceneBelow)
{
    std::vector<std::string> heard;
    // The listener behind records "began" and "ended" for each touch it receives.
    addListenerBehind(&heard);
    DVLAlertController* alert = DVLAlertController::alertControllerWithTitle("T", "M", 0);
    alert->addAction(action("OK", 0));
    alert->present();
    frame();

    tap(1, 1);   // on the dim
    // Neither tap reaches the scene or runs an action, and a tap outside the panel does not
    // dismiss.
    tap(32, 62); // above the panel
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(alert->isPresented());

    const Vec2 ok = buttonCentre(alert, 0);
    down(ok.x, ok.y);
    // A press that starts on the button but ends off it runs nothing.
    up(1, 1); // lifted off the button: nothing runs
    EXPECT_TRUE(ran.empty());
    tap(ok.x, ok.y);
    EXPECT_EQ(ran, (std::vector<std::string>{"OK"}));
    EXPECT_TRUE(heard.empty());

    tap(1, 1); // dismissed: the scene hears again
    // Only the last tap is heard, which shows the earlier ones were taken by the alert.
    EXPECT_EQ(heard, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(DVLAlertControllerTest, BackRunsTheCancelActionAndNeverReachesTheScene)
{
    int sceneBacks = 0;
    engine::Layer* layer = engine::Layer::create();
    scene->addChild(layer);
    auto* keys = engine::EventListenerKeyboard::create();
    // Counts back releases that reach the scene's keyboard listener.
    keys->onKeyReleased = [&sceneBacks](EventKeyboard::KeyCode, engine::Event*) { ++sceneBacks; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, layer);

    DVLAlertController* alert = DVLAlertController::alertControllerWithTitle("T", "M", 0);
    alert->addAction(action("Go", 0));
    alert->addAction(action("Stop", 1));
    alert->present();
    frame();
    back();
    // Back runs "Stop", the style-1 action, and dismisses the alert.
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
    // With no alert up, back reaches the scene, so the count becomes 1.
    back();
    EXPECT_EQ(sceneBacks, 1);
}

} // namespace
