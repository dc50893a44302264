#include "game/data/GSUtil.h"

#include "game/data/GSUtilIOS.h"

#include <cstdlib> // Required for: arc4random()
#include <memory>
#include <random>

GSUtil* GSUtil::getInstance()
{
    static GSUtil* instance = new GSUtil();
    return instance;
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
    const uint64_t offset = (static_cast<uint64_t>(draw()) * span) >> 32;
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(offset));
}

float GSUtil::randomFloat(float min, float max)
{
    return min + (max - min) * drawFraction();
}

int GSUtil::randomChoice(int a, int b)
{
    return static_cast<int>(2.0f * drawFraction()) != 0 ? b : a;
}

void GSUtil::setRandomSource(std::function<uint32_t()> source)
{
    m_source = std::move(source);
}

void GSUtil::seedRandom(uint32_t seed)
{
    auto generator = std::make_shared<std::mt19937>(seed);
    m_source = [generator] { return static_cast<uint32_t>((*generator)()); };
}
