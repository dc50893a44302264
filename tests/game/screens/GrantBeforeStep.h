#pragma once

#include "engine/core/FileUtils.h"

#include "game/data/DataFiles.h"
#include "game/data/GameSettings.h"
#include "game/data/PaidGold.h"
#include "game/data/SaveStep.h"

#include "support/FullDiskFileUtils.h"
#include "support/LogCapture.h"
#include "support/SaveSnapshot.h"
#include "tests/game/screens/StepKill.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace test
{

/// A grant whose own save of GameData does not reach the disk, then a step of play that writes GameData: the
/// pre-registration bonus (marked by `Yoyaku10FlgKey`) or a 10,000-gold pack (marked by its transaction among
/// the credited ones), each before the step killed after its intent and before the step with GameData refused
/// until the quit. After the next start has finished the step, the gold on disk holds the grant exactly once,
/// with its mark, so neither the bonus nor the store's redelivered pack is paid again.
class GrantBeforeStep
{
public:
    static constexpr const char* kTransaction = "2000000077";
    static constexpr int kPackGold = 10000;

    /// Runs the four cases, each from the save folder as it is at the call: the grant, then `prepare` opens the
    /// screen from what the play holds (GameSettings is read again before the grant), then `step` is the
    /// player's action that runs the step; `leave` ends that screen before the next case. `goldAfter` is the
    /// gold the step leaves without a grant; `snapshot` a new folder for the save folder's copy.
    static void check(const std::function<void()>& prepare, const std::function<void()>& step,
                      const std::function<void()>& leave, int goldAfter, const std::string& snapshot)
    {
        std::string documents = engine::FileUtils::getInstance()->getWritablePath();
        if (!documents.empty() && documents.back() == '/')
            documents.pop_back();
        ASSERT_TRUE(SaveSnapshot::take({documents}, snapshot));
        FullDiskFileUtils* disk = FullDiskFileUtils::install();
        for (bool pack : {false, true})
        {
            for (bool killed : {true, false})
            {
                SCOPED_TRACE(std::string(pack ? "gold pack" : "bonus") + (killed ? ", killed" : ", refused"));
                ASSERT_TRUE(SaveSnapshot::restore({documents}, snapshot));
                SaveStep::forgetProcess();
                GameSettings::resetInstance();
                {
                    LogCapture log;
                    disk->fail(".GameData.svd");
                    GameSettings* settings = GameSettings::getInstance();
                    if (pack)
                    {
                        EXPECT_FALSE(PaidGold::credit(kTransaction, PaidGold::consumableIds()[4], kPackGold));
                    }
                    else
                    {
                        settings->setYoyaku10Flg(true);
                        settings->setMoney(settings->getMoney() + settings->getYoyakuPoint());
                        EXPECT_FALSE(settings->save());
                    }
                    prepare();
                    if (killed)
                    {
                        disk->makeRoom();
                        ASSERT_TRUE(StepKill::kill("intent", step));
                    }
                    else
                    {
                        step();
                        EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(
                            DataFiles::recordPath(SaveStep::kIntentRecord)))
                            << "GameData is refused, so the step is finished at the next start";
                        disk->makeRoom();
                        SaveStep::forgetProcess();
                        EXPECT_TRUE(SaveStep::finishLeftover());
                    }
                }
                const engine::ValueMap saved =
                    engine::FileUtils::getInstance()->getValueMapFromFile(DataFiles::recordPath("GameData"));
                bool marked = false;
                if (pack)
                {
                    auto credited = saved.find("PaidTransactions");
                    marked = credited != saved.end() && credited->second.getType() == engine::Value::Type::MAP &&
                             credited->second.asValueMap().count(kTransaction) != 0;
                }
                else
                {
                    auto flag = saved.find("Yoyaku10FlgKey");
                    marked = flag != saved.end() && flag->second.asBool();
                }
                auto gold = saved.find("MoneyKey");
                const int grant = pack ? kPackGold : GameSettings::getInstance()->getYoyakuPoint();
                EXPECT_TRUE(marked) << "the grant goes out with the step that writes its gold";
                EXPECT_EQ(gold == saved.end() ? -1 : gold->second.asInt(), goldAfter + (marked ? grant : 0));
                leave();
            }
        }
        disk->makeRoom();
        ASSERT_TRUE(SaveSnapshot::restore({documents}, snapshot));
        SaveStep::forgetProcess();
        GameSettings::resetInstance();
    }
};

} // namespace test
