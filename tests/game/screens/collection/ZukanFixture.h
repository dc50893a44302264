#pragma once

#include "engine/core/FileUtils.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"
#include "engine/renderer/SpriteFrameCache.h"

#include "game/data/DataFiles.h"
#include "game/data/GameSettings.h"
#include "game/data/ZukanDM.h"
#include "game/screens/collection/CollectionFixture.h"
#include "game/screens/collection/CollectionZukan.h"

#include <map>
#include <string>
#include <vector>

namespace test
{

/// The encyclopedia screens over the generated resources, with a saved encyclopedia record written
/// before the screen opens. In the generated tables ids 36-39 are the rarest, then 28-35, 16-27, 0-15.
class ZukanTest : public CollectionTest
{
protected:
    void SetUp() override
    {
        CollectionTest::SetUp();
        if (HasFatalFailure())
            return;
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("TrevanidZukan_TrevanidZukan.plist");
        GameSettings::getInstance()->setTutorialStep(-1);
        fakeScreen("CollectionScene");
    }

    /// Saves an encyclopedia record in which each id of `caught` was caught, with its new flag text
    /// (no flag key when the text is null), and drops the shared object so the next screen reads it.
    static void saveRecord(const std::map<int, const char*>& caught)
    {
        engine::ValueMap record;
        for (const auto& [id, flag] : caught)
        {
            record[engine::StringUtils::format("ZukanID_%d", id)] = engine::Value("3");
            if (flag)
                record[engine::StringUtils::format("ZukanFlg_%d", id)] = engine::Value(flag);
        }
        ASSERT_TRUE(engine::FileUtils::getInstance()->writeValueMapToFile(record, DataFiles::recordPath("ZukanData")));
        ZukanDM::resetInstance();
    }

    /// The grid shown and its cells slid in.
    CollectionZukan* openGrid()
    {
        show(CollectionZukan::createScene());
        ticks(60);
        return CollectionZukan::getInstance();
    }

    static std::vector<int> ids(const engine::ValueVector& list)
    {
        std::vector<int> out;
        for (const engine::Value& v : list)
            out.push_back(v.asInt());
        return out;
    }
};

} // namespace test
