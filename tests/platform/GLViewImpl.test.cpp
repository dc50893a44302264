/*
 * Tests that GLViewImpl's IME keyboard state turns the context's text input on and off once per
 * real change, and tells IME delegates. TypingSurface records each setTextInputActive call into a
 * vector the test owns, so repeats and no-ops can be checked afterwards.
 */
#include "engine/platform/GLViewImpl.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/PoolManager.h"
#include "engine/core/RefPtr.h"

#include "support/RecordingIME.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// A surface that notes when typing is turned on and off.
class TypingSurface : public engine::GLContext
{
public:
    // Held by reference, so the vector must outlive the surface and the view that owns it.
    explicit TypingSurface(std::vector<bool>& states) : m_states(states) {}
    bool makeCurrent() override { return true; }
    void swapBuffers() override {}
    int getWidth() const override { return 320; }
    int getHeight() const override { return 480; }
    void setTextInputActive(bool active) override { m_states.push_back(active); }

private:
    std::vector<bool>& m_states;
};

TEST(GLViewImpl, KeyboardStateTurnsTypingOnAndTellsTheTextFields)
{
    std::vector<bool> states;
    engine::RefPtr<engine::GLViewImpl> view(
        engine::GLViewImpl::createWithContext("typing", std::make_unique<TypingSurface>(states)));
    // Clearing the pool leaves the view to the RefPtr's reference.
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_NE(view, nullptr);
    // The field records the keyboard notices it is sent.
    test::RecordingIME field;

    view->setIMEKeyboardState(false);
    EXPECT_TRUE(field.heard.empty()) << "closing a closed keyboard tells nobody";
    view->setIMEKeyboardState(true);
    // A second open while already open must neither toggle text input again nor notify.
    view->setIMEKeyboardState(true);
    EXPECT_TRUE(view->isIMEKeyboardOpen());
    view->setIMEKeyboardState(false);
    EXPECT_FALSE(view->isIMEKeyboardOpen());
    // One change each way, despite three calls that ask for open or closed.
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    EXPECT_EQ(field.heard, (std::vector<std::string>{"will-show", "did-show", "will-hide", "did-hide"}));
}

} // namespace
