/*
 * Checks that GSUtilScreens::colorKeyWord paints a keyword's letter sprites in a label built from
 * a TrueType font. The director runs on a 64-by-64 fake view with the engine clock in stepped
 * mode. A helper reads one letter sprite's colour by its index.
 */
#include "engine/core/Clock.h"
#include "engine/core/Color3B.h"
#include "engine/core/PoolManager.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"

#include "game/screens/GSUtilScreens.h"

#include "support/FakeView.h"
#include "support/GlTest.h"

#include <gtest/gtest.h>

namespace
{

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class ColorKeyWordTest : public test::GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // If the base set-up failed fatally, stop here; m_director stays null, so TearDown skips
        // ending it.
        if (HasFatalFailure())
            return;
        engine::Clock::setStepped(true);
        m_director = engine::Director::getInstance();
        test::FakeView::install(m_director, 64, 64);
    }
    void TearDown() override
    {
        if (m_director)
        {
            // The end takes effect on the next mainLoop pass, which runs here before the current
            // pool is cleared.
            m_director->end();
            m_director->mainLoop();
        }
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        engine::Clock::setStepped(false);
        GlTest::TearDown();
    }

    static bool painted(engine::Label* label, int index, const engine::Color3B& colour)
    {
        engine::Sprite* letter = label->getLetter(index);
        // A null letter counts as not painted, so an index with no sprite reads false.
        return letter && letter->getColor() == colour;
    }

    engine::Director* m_director = nullptr;
};

// Letters are counted in UTF-16 units: a four-byte character before the
// keyword takes two, and earlier keywords are painted again in later labels.
TEST_F(ColorKeyWordTest, PaintsTheKeywordsLettersAfterAFourByteCharacter)
{
    const engine::Color3B yellow(255, 255, 0);
    const engine::Color3B red(255, 0, 0);

    // In UTF-16 units, x is index 0, the four-byte character takes 1 and 2, y is 3, A is 4 and B
    // is 5, so the keyword sits at 4 and 5.
    engine::Label* first = engine::Label::createWithTTF("x\xF0\x9D\x90\x80yAB", kFont, 20.0f);
    ASSERT_NE(first, nullptr);
    GSUtilScreens::getInstance()->colorKeyWord(first, "AB", yellow);
    EXPECT_TRUE(painted(first, 4, yellow));
    EXPECT_TRUE(painted(first, 5, yellow));
    EXPECT_FALSE(painted(first, 0, yellow));
    EXPECT_FALSE(painted(first, 3, yellow)) << "the letter before the keyword keeps its colour";

    engine::Label* second = engine::Label::createWithTTF("AB CD AB", kFont, 20.0f);
    ASSERT_NE(second, nullptr);
    GSUtilScreens::getInstance()->colorKeyWord(second, "CD", red);
    // Indexes 0, 1, 6 and 7 are the two AB occurrences. They carry the yellow from the first call
    // even though this label was only asked for CD; 3 and 4 are CD.
    for (int i : {0, 1, 6, 7})
        EXPECT_TRUE(painted(second, i, yellow)) << i;
    for (int i : {3, 4})
        EXPECT_TRUE(painted(second, i, red)) << i;
}

} // namespace
