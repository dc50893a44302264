/*
 * Checks the registry that maps a screen name to a function building its scene. With no maker, or
 * a maker that returns null, createScene still returns a scene whose layer is named after the
 * screen, and the failure is logged. A registered maker runs once for each createScene call, and
 * adding null for a name removes its entry. TearDown clears the registry, because a maker from one
 * test may capture that test's locals and must never run in the next.
 */
#include "game/screens/ScreenRegistry.h"

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

#include "support/LogCapture.h"
#include "ui/UiFixture.h"

#include <gtest/gtest.h>

namespace
{

// The first child of a scene: the screen's layer.
engine::Node* screenLayer(engine::Scene* scene)
{
    // Returns the first child that is a Layer and skips any other node the scene holds; it returns
    // null when there is none.
    for (engine::Node* child : scene->getChildren())
        if (dynamic_cast<engine::Layer*>(child))
            return child;
    return nullptr;
}

} // namespace

class ScreenRegistryTest : public test::UiFixture
{
protected:
    void TearDown() override
    {
        ScreenRegistry::clear();
        UiFixture::TearDown();
    }
};

TEST_F(ScreenRegistryTest, AScreenWithoutMakerIsAPlaceholderNamedAfterIt)
{
    engine::Scene* made = ScreenRegistry::createScene("LabScene");
    ASSERT_NE(made, nullptr);
    engine::Node* layer = screenLayer(made);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getName(), "LabScene");
    // has reports registered makers only, so a name that createScene has just served without a
    // maker is still not registered.
    EXPECT_FALSE(ScreenRegistry::has("LabScene"));
}

TEST_F(ScreenRegistryTest, ARegisteredMakerBuildsTheScreenAndCanBeReplacedOrRemoved)
{
    int built = 0;
    ScreenRegistry::add("LabScene",
                        [&built]
                        {
                            ++built;
                            engine::Scene* made = engine::Scene::create();
                            engine::Layer* layer = engine::Layer::create();
                            layer->setName("real");
                            made->addChild(layer);
                            return made;
                        });
    EXPECT_TRUE(ScreenRegistry::has("LabScene"));
    // The layer name "real" shows the registered maker's scene was used; built counts its calls.
    EXPECT_EQ(screenLayer(ScreenRegistry::createScene("LabScene"))->getName(), "real");
    EXPECT_EQ(built, 1);

    // Passing nullptr removes the entry instead of storing an empty maker: has turns false,
    // createScene falls back to the layer named after the screen, and built stays at 1 because the
    // old maker no longer runs.
    ScreenRegistry::add("LabScene", nullptr);
    EXPECT_FALSE(ScreenRegistry::has("LabScene"));
    EXPECT_EQ(screenLayer(ScreenRegistry::createScene("LabScene"))->getName(), "LabScene");
    EXPECT_EQ(built, 1);
}

TEST_F(ScreenRegistryTest, AFailingMakerGivesAPlaceholderAndAnError)
{
    test::LogCapture log;
    ScreenRegistry::add("ShopScene", []() -> engine::Scene* { return nullptr; });
    engine::Scene* made = ScreenRegistry::createScene("ShopScene");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(screenLayer(made)->getName(), "ShopScene");
    // The log names the screen whose maker returned null, while the caller still receives a usable
    // scene.
    EXPECT_TRUE(log.contains("screen 'ShopScene' failed to build"));
}
