/*
 * Implements the utility singleton. Every random helper funnels through draw, so a source
 * installed with setRandomSource or seedRandom moves randomInt, randomFloat and randomChoice
 * together, while seedFor derives side seeds without drawing. The text helpers work on bytes, the
 * platform calls forward to GSUtilIOS, and the reminder and tab-popup logic reads and writes
 * GameSettings. split hands out a pointer one slot into its allocation, so only freeSplit may
 * release it.
 */
#include "game/data/GSUtil.h"

#include "engine/core/Log.h"
#include "engine/core/RefPtr.h"

#include "game/data/GSUtilIOS.h"
#include "game/data/GameSettings.h"
#include "game/data/PushDM.h"

#include <algorithm>
#include <cstdlib> // Required for: arc4random()
#include <cstring>
#include <memory>
#include <random>

GSUtil* GSUtil::getInstance()
{
    static GSUtil instance;
    return &instance;
}

std::string GSUtil::getBundleIdentifier() const
{
    return GSUtilIOS::getBundleIdentifier();
}

uint32_t GSUtil::draw()
{
    return m_source ? m_source() : arc4random();
}

float GSUtil::drawFraction()
{
    return static_cast<float>(draw()) * (1.0f / 4294967296.0f);
}

int GSUtil::randomInt(int min, int max)
{
    if (max < min)
        return min;
    // Scaling in 64-bit integers keeps the result inside [min, max] for every draw, the full int range included.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min)) + 1;
    // draw() is below 2^32, so offset stays below span: min 1, max 6 and a draw of 2^31 give
    // offset 3 and result 4.
    const uint64_t offset = (static_cast<uint64_t>(draw()) * span) >> 32;
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(offset));
}

float GSUtil::randomFloat(float min, float max)
{
    return min + (max - min) * drawFraction();
}

int GSUtil::randomChoice(int a, int b)
{
    // Draws below one half pick a; the rest pick b.
    return static_cast<int>(2.0f * drawFraction()) != 0 ? b : a;
}

void GSUtil::setRandomSource(std::function<uint32_t()> source)
{
    m_source = std::move(source);
}

void GSUtil::seedRandom(uint32_t seed)
{
    // The generator sits behind a shared pointer, so every copy of this function, such as one kept
    // from getRandomSource, advances one generator.
    auto generator = std::make_shared<std::mt19937>(seed);
    m_source = [generator] { return static_cast<uint32_t>((*generator)()); };
    m_seeded = true;
    m_seed = seed;
}

uint32_t GSUtil::seedFor(uint32_t stream) const
{
    if (!m_seeded)
        return arc4random();
    std::seed_seq mix{m_seed, stream};
    uint32_t seed = 0;
    mix.generate(&seed, &seed + 1);
    return seed;
}

void GSUtil::formatNumber(int64_t value, char* out)
{
    if (!out)
        return;
    // The magnitude as unsigned, so the most negative value has one too.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // Digits go in least significant first, with a comma before each new group of three, then the
    // sign, and the buffer is reversed: -1234567 builds "765,432,1-" and becomes "-1,234,567".
    int length = 0;
    int digits = 0;
    do
    {
        if (digits > 0 && digits % 3 == 0)
            out[length++] = ',';
        out[length++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++digits;
    } while (magnitude > 0);
    if (value < 0)
        out[length++] = '-';
    out[length] = '\0';
    std::reverse(out, out + length);
}

std::string GSUtil::truncateString(const std::string& text, int n)
{
    size_t end = n <= 0 ? 0 : std::min(text.size(), static_cast<size_t>(n));
    // Back off continuation bytes so the cut never splits a character.
    if (end < text.size())
    {
        // For "aé" (61 C3 A9) and n 2, end starts on the continuation byte A9 and backs off to 1,
        // giving "a" and the suffix.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
    }
    return text.substr(0, end) + "\xE2\x80\xA6";
}

std::string GSUtil::replaceAll(const std::string& text, const std::string& from, const std::string& to)
{
    // An empty pattern would match forever without advancing.
    if (from.empty())
        return text;
    std::string result = text;
    size_t at = 0;
    while ((at = result.find(from, at)) != std::string::npos)
    {
        result.replace(at, from.size(), to);
        // The inserted text is not rescanned: replacing "a" with "aa" in "aa" gives "aaaa".
        at += to.size();
    }
    return result;
}

char** GSUtil::split(const char* text, const char* delimiters)
{
    // One slot before the list keeps the copy the tokens point into.
    auto** slots = static_cast<char**>(std::calloc(kMaxSplitTokens + 2, sizeof(char*)));
    if (!slots)
        return nullptr;
    // A null text splits like an empty one: no tokens, only the null.
    char* copy = strdup(text ? text : "");
    if (!copy)
    {
        std::free(slots);
        return nullptr;
    }
    slots[0] = copy;
    char** tokens = slots + 1;
    const char* separators = delimiters ? delimiters : "";
    int count = 0;
    int dropped = 0;
    char* cursor = copy;
    while (*cursor)
    {
        cursor += std::strspn(cursor, separators);
        if (!*cursor)
            break;
        char* token = cursor;
        cursor += std::strcspn(cursor, separators);
        if (*cursor)
            *cursor++ = '\0';
        // Tokens over the limit are still cut but only counted, which keeps the last slot for the
        // null.
        if (count < kMaxSplitTokens)
            tokens[count++] = token;
        else
            ++dropped;
    }
    tokens[count] = nullptr;
    if (dropped > 0)
        engine::logWarning("GSUtil: split keeps %d tokens, %d more dropped", kMaxSplitTokens, dropped);
    return tokens;
}

void GSUtil::freeSplit(char** tokens)
{
    if (!tokens)
        return;
    // The copy lives in the hidden slot before the list.
    char** slots = tokens - 1;
    std::free(slots[0]);
    std::free(slots);
}

void GSUtil::tweet(const char* text, const char* imagePath)
{
    GSUtilIOS::tweet(text, imagePath);
}

void GSUtil::sendScreenName(const std::string& name)
{
    GSUtilIOS::sendScreenName(name);
}

void GSUtil::sendEvent(const std::string& category, const std::string& action, const std::string& label)
{
    GSUtilIOS::sendEvent(category, action, label);
}

bool GSUtil::canShowVideoAd()
{
    return GSUtilIOS::canShowVideoAd();
}

void GSUtil::setFooterAdVisible(bool visible)
{
    GSUtilIOS::setFooterAdVisible(visible);
}

void GSUtil::openRecommendApps()
{
    GSUtilIOS::openRecommendApps();
}

void GSUtil::openMakerHomepage()
{
    GSUtilIOS::openMakerHomepage();
}

void GSUtil::cancelLocalNotifications()
{
    GSUtilIOS::cancelLocalNotifications();
}

void GSUtil::scheduleLocalNotifications()
{
    GameSettings* settings = GameSettings::getInstance();
    if (!settings->getNotification() || !settings->getTutorialFlg())
        return;
    // Each trip to the background would otherwise add four more.
    GSUtilIOS::cancelLocalNotifications();
    engine::RefPtr<PushDM> texts(PushDM::create());
    // Delays in seconds: 129600 s is 36 hours and 1296000 s is 15 days.
    static const int kDelays[4] = {129600, 432000, 864000, 1296000};
    for (int row = 0; row < 4; ++row)
    {
        // Row r gives reminder r its "word" text, empty when the table or the field is missing,
        // and tag r + 1.
        const engine::ValueMap info = texts ? texts->getPushInfo(row) : engine::ValueMap();
        auto word = info.find("word");
        GSUtilIOS::scheduleLocalNotification(word == info.end() ? std::string() : word->second.asString(), kDelays[row],
                                             row + 1, false);
    }
}

void GSUtil::checkTabPopup()
{
    GameSettings* settings = GameSettings::getInstance();
    const int taps = settings->getTabPopup();
    // Stored counts 0 to 8 only count up, so the call that finds 9, the tenth, acts.
    if (taps < 9)
    {
        settings->setTabPopup(taps + 1);
        return;
    }
    if (settings->getReview())
    {
        GSUtilIOS::showInterstitial();
    }
    else
    {
        // Until the review is answered, counts 0 and 1 show an interstitial and 2 shows the
        // prompt, after which the count restarts at 0.
        const int shown = settings->getReviewCnt();
        if (shown < 2)
        {
            settings->setReviewCnt(shown + 1);
            GSUtilIOS::showInterstitial();
        }
        else
        {
            GSUtilIOS::showReviewDialog();
            settings->setReviewCnt(0);
        }
    }
    settings->setTabPopup(0);
    settings->setPopupClosedFlg(false);
}
