#include "engine/text/TextServices.h"

#include "engine/core/Clock.h"
#include "engine/core/TeardownRegistry.h"
#include "engine/scene/Director.h"
#include "engine/text/FontFreeType.h"

#include <gtest/gtest.h>

TEST(TextServices, DirectorResetClosesTheFreeTypeHandle)
{
    engine::installTextServices();
    ASSERT_TRUE(engine::FontFreeType::initFreeType());
    ASSERT_TRUE(engine::FontFreeType::isFreeTypeOpen());
    EXPECT_TRUE(engine::FontFreeType::initFreeType()); // already open: same handle

    engine::Clock::setStepped(true);
    engine::Director* director = engine::Director::getInstance();
    director->end();
    director->mainLoop(); // purges: reset runs the text tear-down
    engine::Clock::setStepped(false);

    EXPECT_FALSE(engine::FontFreeType::isFreeTypeOpen());
    engine::FontFreeType::shutdownFreeType(); // closed already: nothing happens
    engine::TeardownRegistry::remove("text");
}

TEST(TextServices, FontsKeptPastAResetStillWork)
{
    engine::installTextServices();
    auto font = engine::RefPtr<engine::FontFreeType>::adopt(engine::FontFreeType::create(
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 16, engine::GlyphCollection::DYNAMIC, nullptr, false, 1));
    ASSERT_TRUE(font);

    engine::Clock::setStepped(true);
    engine::Director* director = engine::Director::getInstance();
    director->end();
    director->mainLoop(); // the reset asks FreeType to close while a label would still hold the font
    engine::Clock::setStepped(false);

    EXPECT_TRUE(engine::FontFreeType::isFreeTypeOpen());
    EXPECT_TRUE(font->getGlyphBitmap('g').hasPixels());
    font = nullptr; // the last font closes it
    EXPECT_FALSE(engine::FontFreeType::isFreeTypeOpen());
    engine::TeardownRegistry::remove("text");
}
