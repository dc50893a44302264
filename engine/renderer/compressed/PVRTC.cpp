#include "engine/renderer/compressed/PVRTC.h"

#include "engine/renderer/compressed/LittleEndian.h"

#include <algorithm>
#include <vector>

namespace engine
{

namespace
{

struct Colour
{
    int r, g, b, a;
};

struct Block
{
    Colour a;
    Colour b;
};

int widenTo5(int value, int bits)
{
    // Appends the value's top bits until it has five.
    return (value << (5 - bits)) | (value >> (2 * bits - 5));
}

Colour unpackColour(uint32_t v, bool isColourA)
{
    if (v & 0x8000)
    {
        const int blue = isColourA ? widenTo5((v >> 1) & 0xF, 4) : int(v & 0x1F);
        return Colour{int((v >> 10) & 0x1F), int((v >> 5) & 0x1F), blue, 15};
    }
    const int blue = isColourA ? widenTo5((v >> 1) & 0x7, 3) : widenTo5(v & 0xF, 4);
    return Colour{widenTo5((v >> 8) & 0xF, 4), widenTo5((v >> 4) & 0xF, 4), blue, int((v >> 12) & 7) * 2};
}

int log2Floor(unsigned v)
{
    int bits = 0;
    while (v > 1)
    {
        v >>= 1;
        ++bits;
    }
    return bits;
}

/// The Morton (twiddled) index of a block: the low bits of row and column interleaved, row bits in the even
/// positions, and the rest of the larger dimension above them.
unsigned twiddle(unsigned row, unsigned column, unsigned blocksAcross, unsigned blocksDown)
{
    const int bits = log2Floor(std::min(blocksAcross, blocksDown));
    unsigned index = 0;
    for (int i = 0; i < bits; ++i)
    {
        index |= ((row >> i) & 1u) << (2 * i);
        index |= ((column >> i) & 1u) << (2 * i + 1);
    }
    const unsigned rest = (blocksAcross > blocksDown ? column : row) >> bits;
    return index | (rest << (2 * bits));
}

// The compressed blocks, twiddled.
struct BlockGrid
{
    const uint8_t* data;
    unsigned across;
    unsigned down;
    unsigned count;
    // Pixels: 8 in 2-bit mode, 4 otherwise; every block is 4 pixels high.
    int blockWidth;

    const uint8_t* at(unsigned column, unsigned row) const
    {
        // Sizes that are not powers of two can give an index past the end; wrap it back in.
        return data + size_t(twiddle(row, column, across, down) % count) * 8;
    }
};

// The modulation weight (0..8) of every pixel of the grid that stores one; in 2-bit mode with the flag set
// only every other pixel does and the rest stay -1.
void readWeights(const BlockGrid& grid, bool do2bitMode, std::vector<int8_t>& weights, std::vector<uint8_t>& punch)
{
    const int blockWidth = grid.blockWidth;
    const int gridWidth = int(grid.across) * blockWidth;
    for (unsigned by = 0; by < grid.down; ++by)
    {
        for (unsigned bx = 0; bx < grid.across; ++bx)
        {
            const uint8_t* block = grid.at(bx, by);
            const uint32_t modulation = le32(block);
            const bool flag = le32(block + 4) & 1;
            for (int y = 0; y < 4; ++y)
            {
                for (int x = 0; x < blockWidth; ++x)
                {
                    const size_t at = size_t(by * 4 + y) * gridWidth + bx * blockWidth + x;
                    if (!do2bitMode)
                    {
                        const int value = (modulation >> (2 * (4 * y + x))) & 3;
                        static const int8_t kStandard[4] = {0, 3, 5, 8};
                        static const int8_t kPunchThrough[4] = {0, 4, 4, 8};
                        weights[at] = flag ? kPunchThrough[value] : kStandard[value];
                        punch[at] = flag && value == 2;
                    }
                    else if (!flag)
                    {
                        weights[at] = ((modulation >> (8 * y + x)) & 1) ? 8 : 0;
                    }
                    else if (((x + y) & 1) == 0)
                    {
                        static const int8_t kStandard[4] = {0, 3, 5, 8};
                        const int stored = (8 * y + x) / 2;
                        weights[at] = kStandard[(modulation >> (2 * stored)) & 3];
                    }
                }
            }
        }
    }
}

// Pixels without a stored value take the mean of their four neighbours, across block edges too.
void fillMissingWeights(std::vector<int8_t>& weights, int gridWidth, int gridHeight)
{
    std::vector<int8_t> stored = weights;
    for (int y = 0; y < gridHeight; ++y)
    {
        for (int x = 0; x < gridWidth; ++x)
        {
            const size_t at = size_t(y) * gridWidth + x;
            if (stored[at] >= 0)
                continue;
            auto w = [&](int nx, int ny)
            {
                const int8_t v =
                    stored[size_t((ny + gridHeight) % gridHeight) * gridWidth + size_t((nx + gridWidth) % gridWidth)];
                return v < 0 ? 0 : int(v);
            };
            weights[at] = int8_t((w(x - 1, y) + w(x + 1, y) + w(x, y - 1) + w(x, y + 1) + 2) / 4);
        }
    }
}

// How much each of the four blocks around a pixel counts: p top left, q top right, r bottom left, s bottom right.
struct CornerWeights
{
    int p, q, r, s;
};

// One of the two colours (`which`) at a pixel, blended from the four blocks around it, widened to 8 bits.
Colour blendCorners(const Block (&corners)[4], Colour Block::*which, const CornerWeights& w, bool do2bitMode)
{
    const Colour& p = corners[0].*which;
    const Colour& q = corners[1].*which;
    const Colour& r = corners[2].*which;
    const Colour& s = corners[3].*which;
    Colour c{p.r * w.p + q.r * w.q + r.r * w.r + s.r * w.s, p.g * w.p + q.g * w.q + r.g * w.r + s.g * w.s,
             p.b * w.p + q.b * w.q + r.b * w.r + s.b * w.s, p.a * w.p + q.a * w.q + r.a * w.r + s.a * w.s};
    if (do2bitMode)
    {
        c.r >>= 2;
        c.g >>= 2;
        c.b >>= 2;
        c.a >>= 1;
    }
    else
    {
        c.r >>= 1;
        c.g >>= 1;
        c.b >>= 1;
    }
    return Colour{c.r + (c.r >> 5), c.g + (c.g >> 5), c.b + (c.b >> 5), c.a + (c.a >> 4)};
}

} // namespace

size_t pvrtcDataSize(int width, int height, bool do2bitMode)
{
    if (width <= 0 || height <= 0)
        return 0;
    const int blockWidth = do2bitMode ? 8 : 4;
    return size_t(std::max(2, width / blockWidth)) * size_t(std::max(2, height / 4)) * 8;
}

void decodePVRTC(const uint8_t* compressedData, int width, int height, uint8_t* outputData, bool do2bitMode)
{
    if (!compressedData || !outputData || width < 1 || height < 1)
        return;
    const int blockWidth = do2bitMode ? 8 : 4;
    const unsigned blocksAcross = unsigned(std::max(2, width / blockWidth));
    const unsigned blocksDown = unsigned(std::max(2, height / 4));
    const BlockGrid grid{compressedData, blocksAcross, blocksDown, blocksAcross * blocksDown, blockWidth};

    // Weights of every pixel of the block grid, and which pixels are punched through.
    const int gridWidth = int(blocksAcross) * blockWidth;
    const int gridHeight = int(blocksDown) * 4;
    std::vector<int8_t> weights(size_t(gridWidth) * gridHeight, -1);
    std::vector<uint8_t> punch(weights.size(), 0);
    readWeights(grid, do2bitMode, weights, punch);
    if (do2bitMode)
        fillMissingWeights(weights, gridWidth, gridHeight);

    Block corners[4] = {};
    const uint8_t* cached[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int y = 0; y < height; ++y)
    {
        const int wrappedY = (y - 2) & (height - 1);
        const unsigned by = unsigned(wrappedY / 4) % blocksDown;
        const unsigned by1 = (by + 1) & (blocksDown - 1);
        const int v = wrappedY % 4;
        for (int x = 0; x < width; ++x)
        {
            const int wrappedX = (x - blockWidth / 2) & (width - 1);
            const unsigned bx = unsigned(wrappedX / blockWidth) % blocksAcross;
            const unsigned bx1 = (bx + 1) & (blocksAcross - 1);
            const int u = wrappedX % blockWidth;
            const uint8_t* around[4] = {grid.at(bx, by), grid.at(bx1, by), grid.at(bx, by1), grid.at(bx1, by1)};
            for (int i = 0; i < 4; ++i)
            {
                if (around[i] != cached[i])
                {
                    const uint32_t colours = le32(around[i] + 4);
                    corners[i] = Block{unpackColour(colours & 0xFFFE, true), unpackColour(colours >> 16, false)};
                    cached[i] = around[i];
                }
            }
            const CornerWeights cornerWeights{(blockWidth - u) * (4 - v), u * (4 - v), (blockWidth - u) * v, u * v};
            const Colour a = blendCorners(corners, &Block::a, cornerWeights, do2bitMode);
            const Colour b = blendCorners(corners, &Block::b, cornerWeights, do2bitMode);
            const size_t at = size_t(y % gridHeight) * gridWidth + size_t(x % gridWidth);
            const int weight = weights[at];
            uint8_t* out = outputData + (size_t(y) * width + x) * 4;
            out[0] = uint8_t((a.r * (8 - weight) + b.r * weight) >> 3);
            out[1] = uint8_t((a.g * (8 - weight) + b.g * weight) >> 3);
            out[2] = uint8_t((a.b * (8 - weight) + b.b * weight) >> 3);
            out[3] = punch[at] ? 0 : uint8_t((a.a * (8 - weight) + b.a * weight) >> 3);
        }
    }
}

} // namespace engine
