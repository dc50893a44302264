/*
 * Builds the share-text table manager and draws a row at random, with every row eligible.
 */
#include "game/data/TweetSerifuDM.h"

#include "game/data/DataFiles.h"

TweetSerifuDM* TweetSerifuDM::create()
{
    return createDataManager<TweetSerifuDM>();
}

engine::__Dictionary* TweetSerifuDM::getRandomSerifu() const
{
    return randomRow([](engine::__Dictionary*) { return true; });
}
