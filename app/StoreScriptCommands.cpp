// The play-script command of the local store: `store OUTCOME [CODE]` sets how
// later purchases end (see StoreStandIn::applyOutcome).
#include "engine/core/Log.h"

#include "app/ScriptCommand.h"
#include "app/ScriptPlayer.h"
#include "app/StoreStandIn.h"
#include "game/screens/purchase/InappPurchase.h"

namespace
{

// Applies the outcome words when its script step runs, then logs them.
class StoreCommand : public ScriptCommand
{
public:
    explicit StoreCommand(std::vector<std::string> words) : m_words(std::move(words)) {}

    // Problems go to player.fail, and the step always returns DONE, so the script moves on whether
    // or not the outcome was applied.
    Step run(ScriptPlayer& player) override
    {
        engine::LocalStore* store = InappPurchase::sharedInappPurchase()->getStore();
        std::string error;
        if (!store)
            player.fail("a store", "none");
        else if (!StoreStandIn::applyOutcome(store, m_words, error))
            player.fail("a store outcome", error);
        else
            engine::logInfo("store: %s%s%s", m_words[0].c_str(), m_words.size() > 1 ? " " : "",
                            m_words.size() > 1 ? m_words[1].c_str() : "");
        return Step::DONE;
    }

private:
    // Already checked at parse time, so the first word always exists when run logs it.
    std::vector<std::string> m_words;
};

} // namespace

void registerStoreScriptCommands(ScriptCommandTable& table)
{
    // The usage text is built from StoreStandIn's list of outcome words, so it shows every word
    // applyOutcome accepts.
    table.add("store", {std::string("store ") + StoreStandIn::outcomeUsage(),
                        [](const ScriptLine& line, std::string& error) -> std::unique_ptr<ScriptCommand>
                        {
                            // A null store only checks the words, so a bad outcome is reported
                            // when the script loads, before anything runs.
                            if (!StoreStandIn::applyOutcome(nullptr, line.args, error))
                                return nullptr;
                            return std::make_unique<StoreCommand>(line.args);
                        },
                        nullptr});
}
