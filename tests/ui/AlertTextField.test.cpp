/*
 * Exercises AlertTextField only through the shared IMEDispatcher, the same route a keyboard uses:
 * each test attaches the field, feeds raw bytes with type(), and then checks getText or
 * getDisplayedText. The tests cover deleting and masking by whole UTF-8 characters, dropping
 * control characters and invalid UTF-8, the kMaxTextBytes cap, Return giving the keyboard to
 * whoever onReturn picks, and a destroyed field leaving the dispatcher with no delegate.
 */
#include "engine/ui/alerts/AlertTextField.h"

#include "engine/core/IMEDispatcher.h"
#include "engine/core/RefPtr.h"
#include "engine/ui/alerts/DVLAlertController.h"

#include "UiFixture.h"
#include "support/LogCapture.h"

#include <string>
#include <vector>

using engine::AlertTextField;
using engine::IMEDispatcher;
using engine::RefPtr;

namespace
{

class AlertTextFieldTest : public test::UiFixture
{
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        engine::DVLAlertController::setFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        field.reset(AlertTextField::create());
        field->setContentSize(engine::Size(50, 10));
    }
    void TearDown() override
    {
        // The field is released before the base teardown runs, so it goes while the fixture it was
        // built under still exists.
        field.reset();
        UiFixture::TearDown();
    }

    // Static and not tied to `field`: the bytes go to whatever delegate the dispatcher has
    // attached, which may be another field or nobody at all.
    static void type(const std::string& text)
    {
        IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), text.size());
    }

    RefPtr<AlertTextField> field;
};

TEST_F(AlertTextFieldTest, TypingAndDeletingGoByWholeCharacters)
{
    // Before attachWithIME no field is the dispatcher's delegate, so these bytes reach nothing.
    type("lost"); // nobody has the keyboard yet
    EXPECT_EQ(field->getText(), "");
    ASSERT_TRUE(field->attachWithIME());
    type("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"); // a, e acute, euro, a face: 1 + 2 + 3 + 4 bytes
    EXPECT_EQ(field->getText().size(), 10u);
    // One backward delete removes the whole four-byte last character, so 10 bytes become 6, not 9.
    IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    EXPECT_EQ(field->getText(), "a\xC3\xA9\xE2\x82\xAC");
    field->setSecureTextEntry(true);
    // Masking counts characters, not bytes: the 6 remaining bytes are 1 + 2 + 3 bytes, so three
    // characters and three mask glyphs.
    EXPECT_EQ(field->getDisplayedText(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2") << "one bullet per character";
    // Four deletes against three characters: the last one runs on empty text and must leave it
    // empty.
    for (int i = 0; i < 4; ++i)
        IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    EXPECT_EQ(field->getText(), "");
    field->setPlaceholder("Password");
    // With no text the placeholder is shown as written, even though secure entry is still on.
    EXPECT_EQ(field->getDisplayedText(), "Password");
}

TEST_F(AlertTextFieldTest, ControlCharactersBadBytesAndOverflowAreKeptOut)
{
    ASSERT_TRUE(field->attachWithIME());
    // The tab and the 0x7F byte are dropped while the printable bytes around them are kept in
    // order.
    type("a\tb\x7F"
         "c");
    EXPECT_EQ(field->getText(), "abc");
    {
        test::LogCapture log;
        // The insert holds an invalid byte, so the whole insert is refused: the valid 'd' is not
        // kept either, and a warning is logged.
        type("d\xFF");
        EXPECT_TRUE(log.contains("not UTF-8", engine::LogLevel::Warning));
    }
    EXPECT_EQ(field->getText(), "abc");

    // Exactly kMaxTextBytes single-byte characters fit, with none cut off.
    type(std::string(AlertTextField::kMaxTextBytes, 'x'));
    EXPECT_EQ(field->getText().size(), AlertTextField::kMaxTextBytes);
    // setText fills the field directly, leaving room for one more byte.
    field->setText(std::string(AlertTextField::kMaxTextBytes - 1, 'x'));
    type("\xC3\xA9"); // two bytes do not fit in the one left
    EXPECT_EQ(field->getText().size(), AlertTextField::kMaxTextBytes - 1);
}

TEST_F(AlertTextFieldTest, ReturnGivesTheKeyboardUpUnlessSomeoneTakesIt)
{
    ASSERT_TRUE(field->attachWithIME());
    // The newline ends entry: "ok" is kept, "lost" after it is dropped, and the field gives up the
    // keyboard.
    type("ok\nlost");
    EXPECT_EQ(field->getText(), "ok");
    EXPECT_FALSE(field->isAttachedWithIME());
    EXPECT_EQ(IMEDispatcher::sharedDispatcher()->getAttachedDelegate(), nullptr);

    RefPtr<AlertTextField> next(AlertTextField::create());
    // onReturn runs during the same insert, so the bytes after "\r" go to the field it attaches,
    // here `next`.
    field->onReturn = [&](AlertTextField* from)
    {
        EXPECT_EQ(from, field.get());
        next->attachWithIME();
    };
    ASSERT_TRUE(field->attachWithIME());
    type("\rmore");
    EXPECT_EQ(next->getText(), "more");
    // detachWithIME reports false because `next` now holds the keyboard, not `field`.
    EXPECT_FALSE(field->detachWithIME()) << "it no longer has the keyboard";
}

TEST_F(AlertTextFieldTest, AFieldThatGoesAwayLeavesNoKeyboardBehind)
{
    ASSERT_TRUE(field->attachWithIME());
    // Dropping the fixture's reference while the field is attached; the test shows the field is
    // gone once a frame has passed.
    field.reset();
    frame(); // the autorelease pool lets go of it
    EXPECT_EQ(IMEDispatcher::sharedDispatcher()->getAttachedDelegate(), nullptr);
    // With no delegate attached this insert must reach nothing, and in particular not the released
    // field.
    type("nobody hears this");
}

} // namespace
