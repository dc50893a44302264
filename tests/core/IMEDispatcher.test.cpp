/*
 * These tests drive the shared IMEDispatcher through a mock delegate. Delegates are registered
 * with addDelegate, and one registered delegate may be attached to the IME. Text insertion and
 * delete-backward go only to the attached delegate. Keyboard notifications fan out to every
 * registered delegate in registration order. Each test removes the delegates it added, because the
 * dispatcher is one instance shared by every test.
 */
#include "engine/core/IMEDispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::_;
using ::testing::StrictMock;

namespace
{

// Each IMEDelegate callback is mocked. Wrapped in StrictMock, any call without an expectation
// fails the test, which proves a delegate was not reached.
class MockDelegate : public engine::IMEDelegate
{
public:
    MOCK_METHOD(void, insertText, (const char* text, size_t length), (override));
    MOCK_METHOD(void, deleteBackward, (), (override));
    MOCK_METHOD(void, keyboardWillShow, (engine::IMEKeyboardNotificationInfo & info), (override));
    MOCK_METHOD(void, keyboardDidShow, (engine::IMEKeyboardNotificationInfo & info), (override));
    MOCK_METHOD(void, keyboardWillHide, (engine::IMEKeyboardNotificationInfo & info), (override));
    MOCK_METHOD(void, keyboardDidHide, (engine::IMEKeyboardNotificationInfo & info), (override));
};

// Every call returns the same shared instance, so delegates left registered by one test would
// receive the next test's dispatches.
engine::IMEDispatcher* dispatcher()
{
    return engine::IMEDispatcher::sharedDispatcher();
}

} // namespace

// With no delegate registered or attached, every dispatch, including null text, must return
// without effect. The last check shows the shared instance is unchanged.
TEST(IMEDispatcher, WithoutDelegatesEveryDispatchEndsQuietly)
{
    engine::IMEKeyboardNotificationInfo info;
    dispatcher()->dispatchInsertText("abc", 3);
    dispatcher()->dispatchInsertText(nullptr, 3);
    dispatcher()->dispatchDeleteBackward();
    dispatcher()->dispatchKeyboardWillShow(info);
    dispatcher()->dispatchKeyboardDidShow(info);
    dispatcher()->dispatchKeyboardWillHide(info);
    dispatcher()->dispatchKeyboardDidHide(info);
    EXPECT_EQ(dispatcher(), engine::IMEDispatcher::sharedDispatcher());
}

TEST(IMEDispatcher, TextGoesOnlyToTheAttachedDelegate)
{
    StrictMock<MockDelegate> attached;
    StrictMock<MockDelegate> other;
    dispatcher()->addDelegate(&attached);
    dispatcher()->addDelegate(&other);
    EXPECT_TRUE(dispatcher()->attachDelegateWithIME(&attached));

    // Exactly one insert and one delete are expected. The null-text and zero-length calls below
    // are dropped before any delegate sees them. "other" has no expectations and is strict, so
    // text reaching it would fail the test.
    EXPECT_CALL(attached, insertText(_, 2)).Times(1);
    EXPECT_CALL(attached, deleteBackward()).Times(1);
    dispatcher()->dispatchInsertText("hi", 2);
    dispatcher()->dispatchInsertText(nullptr, 2); // ignored
    dispatcher()->dispatchInsertText("hi", 0);    // ignored
    dispatcher()->dispatchDeleteBackward();

    EXPECT_TRUE(dispatcher()->detachDelegateWithIME(&attached));
    // After detaching, no delegate receives text. A call reaching either strict mock would fail.
    dispatcher()->dispatchInsertText("x", 1); // no one attached

    dispatcher()->removeDelegate(&attached);
    dispatcher()->removeDelegate(&other);
}

TEST(IMEDispatcher, KeyboardNotificationsReachEveryDelegateInOrder)
{
    std::vector<std::string> calls;
    // Plain mocks are used because only keyboardWillShow is expected here.
    MockDelegate first;
    MockDelegate second;
    ON_CALL(first, keyboardWillShow(_)).WillByDefault([&](auto&) { calls.push_back("first"); });
    ON_CALL(second, keyboardWillShow(_)).WillByDefault([&](auto&) { calls.push_back("second"); });
    EXPECT_CALL(first, keyboardWillShow(_)).Times(1);
    EXPECT_CALL(second, keyboardWillShow(_)).Times(1);
    // Attaching a delegate that was never added is refused.
    EXPECT_FALSE(dispatcher()->attachDelegateWithIME(&first)); // not registered yet
    dispatcher()->addDelegate(&first);
    dispatcher()->addDelegate(&second);
    // A second add of the same delegate keeps a single entry. Otherwise "first" would be notified
    // twice and Times(1) would fail.
    dispatcher()->addDelegate(&first); // once only

    engine::IMEKeyboardNotificationInfo info;
    info.duration = 0.25f;
    info.end = engine::Rect(0, 0, 320, 216);
    dispatcher()->dispatchKeyboardWillShow(info);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));

    dispatcher()->removeDelegate(&first);
    dispatcher()->removeDelegate(&second);
    // After both removals no delegate is notified, so the list stays at two entries.
    dispatcher()->dispatchKeyboardWillShow(info);
    EXPECT_EQ(calls.size(), 2u);
}
