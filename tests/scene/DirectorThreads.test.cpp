// The Director's teardown with the texture loader busy: built and run under
// ThreadSanitizer too.
#include "engine/core/Clock.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Director.h"

#include "support/ImageFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

// Forty 96 x 96 PNGs are queued for asynchronous loading, and the Director is ended before any
// frame runs, so the loader is still busy when the purge starts.
TEST(DirectorThreads, PurgeWithFortyLoadsInFlightStopsTheLoaderBeforeTheFilesGo)
{
    engine::Clock::setStepped(true);
    test::TempDir dir;
    test::PngSpec spec;
    spec.width = 96;
    spec.height = 96;
    spec.rows = test::patternRgba(spec.width, spec.height);
    const test::Bytes png = test::makePng(spec);

    engine::Director* director = engine::Director::getInstance();
    engine::TextureCache* cache = director->getTextureCache();
    ASSERT_NE(cache, nullptr);
    int answers = 0;
    for (int i = 0; i < 40; ++i)
    {
        const std::string path = dir.file("load" + std::to_string(i) + ".png");
        test::writeFile(path, png);
        cache->addImageAsync(path, [&answers](engine::Texture2D*) { ++answers; });
    }

    director->end();
    // This pass performs the purge, which has to stop the loader before TempDir removes the files
    // at the end of the test's scope.
    director->mainLoop();

    // The purge answered nobody.
    EXPECT_EQ(answers, 0);
    engine::Clock::setStepped(false);
}
