/*
 * Checks the ObjectFactory name registry: a second registration of a name, an unknown name, and
 * creating a Button by name once registerFactoryClasses has run.
 */
#include "engine/ui/ObjectFactory.h"

#include "engine/ui/Button.h"
#include "engine/ui/FactoryClasses.h"

#include "support/GlTest.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{

// Creator for the second registration. It returns null, so the Button test would fail if it ever
// replaced the first creator.
engine::Ref* makeOther()
{
    return nullptr;
}

} // namespace

TEST(ObjectFactoryTest, FirstRegistrationOfANameWins)
{
    engine::ui::registerFactoryClasses();
    engine::ObjectFactory* factory = engine::ObjectFactory::getInstance();
    ASSERT_NE(factory, nullptr);
    const size_t before = factory->getClassCount();
    {
        // A second Registration of a known name keeps its name but adds no class. Leaving the
        // scope does not remove the first registration.
        engine::ObjectFactory::Registration again("Button", &makeOther);
        EXPECT_EQ(again.className, "Button");
    }
    EXPECT_EQ(factory->getClassCount(), before);
    engine::ui::registerFactoryClasses(); // repeat calls change nothing
    EXPECT_EQ(factory->getClassCount(), before);
    EXPECT_TRUE(factory->isRegistered("Button"));
}

TEST(ObjectFactoryTest, UnknownNameIsNullWithALogLine)
{
    test::LogCapture log;
    // An unknown name yields null, and the log line names it.
    EXPECT_EQ(engine::ObjectFactory::getInstance()->createObject("NoSuchWidget"), nullptr);
    EXPECT_TRUE(log.contains("NoSuchWidget"));
}

using ObjectFactoryGlTest = test::GlTest;

TEST_F(ObjectFactoryGlTest, CreatesAButtonByName)
{
    engine::ui::registerFactoryClasses();
    engine::Ref* object = engine::ObjectFactory::getInstance()->createObject("Button");
    auto* button = dynamic_cast<engine::ui::Button*>(object);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isTouchEnabled());
    EXPECT_EQ(button->getDescription(), "Button");
}
