/*
 * Builds a signed distance field from an 8-bit coverage bitmap by running the same distance
 * transform twice. The first run is on the padded coverage, giving each outside cell its distance
 * to the glyph edge. The second is on the inverted coverage, giving each inside cell its distance
 * to the background. computeGradient estimates the edge normal of each partly covered cell, and
 * edgeDistance turns coverage and normal into a sub-pixel offset. DistanceTransform passes the
 * nearest edge cell between neighbours in forward and backward raster sweeps until nothing
 * changes, and make folds both results into bytes centred on 128.
 */
#include "engine/text/DistanceMap.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

// Distance given to cells that have no edge yet; any edge that reaches such a cell gives a smaller
// value and replaces it.
constexpr double kUnknown = 1000000.0;
constexpr double kSqrt2 = 1.4142136;
// Improvements smaller than this are ignored, so rounding noise cannot keep the sweeps in run()
// repeating forever.
constexpr double kEpsilon = 0.001;

// Direction of the edge through each partly covered cell; others stay 0.
void computeGradient(const std::vector<double>& img, int w, int h, std::vector<double>& gx, std::vector<double>& gy)
{
    std::fill(gx.begin(), gx.end(), 0.0);
    std::fill(gy.begin(), gy.end(), 0.0);
    // Border rows and columns are skipped because the 3x3 stencil would read outside the image;
    // the padding make adds keeps border cells at 0 or 1, never partial.
    for (int i = 1; i < h - 1; ++i)
    {
        for (int j = 1; j < w - 1; ++j)
        {
            const int k = i * w + j;
            if (img[k] > 0.0 && img[k] < 1.0)
            {
                // Sobel-like kernel with √2 weights on the direct neighbours; the vector points
                // toward higher coverage. A flat neighbourhood gives a zero vector, which is left
                // unnormalised and stays 0.
                double x = -img[k - w - 1] - kSqrt2 * img[k - 1] - img[k + w - 1] + img[k - w + 1] +
                           kSqrt2 * img[k + 1] + img[k + w + 1];
                double y = -img[k - w - 1] - kSqrt2 * img[k - w] - img[k - w + 1] + img[k + w - 1] +
                           kSqrt2 * img[k + w] + img[k + w + 1];
                const double length = x * x + y * y;
                if (length > 0.0)
                {
                    const double root = std::sqrt(length);
                    x /= root;
                    y /= root;
                }
                gx[k] = x;
                gy[k] = y;
            }
        }
    }
}

// Distance from a cell's centre to the edge crossing it, for coverage `a` and edge normal (gx, gy).
double edgeDistance(double gx, double gy, double a)
{
    // With one component 0 the edge is axis-aligned and the distance is linear in coverage: a =
    // 0.25 gives 0.25 and a = 0.75 gives -0.25. This also avoids dividing by zero when both
    // components are 0.
    if (gx == 0.0 || gy == 0.0)
        return 0.5 - a;
    const double length = std::sqrt(gx * gx + gy * gy);
    if (length > 0.0)
    {
        gx /= length;
        gy /= length;
    }
    gx = std::fabs(gx);
    gy = std::fabs(gy);
    // Folding the normal into the first octant (gx ≥ gy ≥ 0) leaves three cases: the edge cuts off
    // a covered corner, crosses the whole cell, or leaves an uncovered corner.
    if (gx < gy)
        std::swap(gx, gy);
    // Coverage below a1 means the covered part is a corner triangle. Example: a diagonal normal gx
    // = gy = 0.7071 gives a1 = 0.5, and a = 0.25 returns 0.7071 - sqrt(0.25) = 0.2071. Results
    // turn negative above half coverage, where the centre is already inside.
    const double a1 = 0.5 * gy / gx;
    if (a < a1)
        return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    if (a < 1.0 - a1)
        return (0.5 - a) * gx;
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

// distX and distY hold, per cell, the offset to the nearest edge cell found so far (closest = cell
// - distX - distY·w), and dist holds the distance through that cell. Offsets start at 0, so each
// cell first points at itself.
struct DistanceTransform
{
    const std::vector<double>& img;
    const std::vector<double>& gx;
    const std::vector<double>& gy;
    int w;
    int h;
    std::vector<int> distX;
    std::vector<int> distY;
    std::vector<double> dist;

    // Distance from a cell to the edge cell that neighbour `c` points at, seen through offset (xi, yi).
    double candidate(int c, int xi, int yi) const
    {
        // A coverage of 0 at that cell means c still points at itself as a background cell, so it
        // has no edge to pass on.
        const int closest = c - distX[c] - distY[c] * w;
        const double a = std::clamp(img[closest], 0.0, 1.0);
        if (a == 0.0)
            return kUnknown;
        const double di = std::sqrt(double(xi) * xi + double(yi) * yi);
        // A zero offset means the edge cell is the target itself, so its own gradient is used.
        // Otherwise the offset direction stands in for the normal, and the whole-cell distance to
        // reach it is added.
        if (di == 0.0)
            return edgeDistance(gx[closest], gy[closest], a);
        return di + edgeDistance(xi, yi, a);
    }

    // Offers cell i the edge of neighbour c, one step (stepX, stepY) further away.
    bool tryNeighbour(int i, int c, int stepX, int stepY)
    {
        const int x = distX[c] + stepX;
        const int y = distY[c] + stepY;
        const double d = candidate(c, x, y);
        // Only an improvement larger than kEpsilon counts; the returned flag drives the do-while
        // in run().
        if (d < dist[i] - kEpsilon)
        {
            distX[i] = x;
            distY[i] = y;
            dist[i] = d;
            return true;
        }
        return false;
    }

    void run()
    {
        const size_t n = size_t(w) * h;
        distX.assign(n, 0);
        distY.assign(n, 0);
        dist.assign(n, 0.0);
        // Background cells start unknown, partly covered cells at their own sub-pixel distance,
        // and fully covered cells at 0. Cells with dist ≤ 0 are never updated by the sweeps; these
        // are full cells and edge cells at least half covered.
        for (size_t i = 0; i < n; ++i)
        {
            if (img[i] <= 0.0)
                dist[i] = kUnknown;
            else if (img[i] < 1.0)
                dist[i] = edgeDistance(gx[i], gy[i], img[i]);
        }

        bool changed;
        do
        {
            changed = false;
            // The forward sweep runs from the second row down. Each cell takes edges from its
            // left, upper-left, upper and upper-right neighbours, and the first and last columns
            // use only the neighbours that exist. A right-to-left pass along the same row then
            // takes edges from the right neighbour.
            for (int y = 1; y < h; ++y)
            {
                int i = y * w;
                if (dist[i] > 0.0)
                {
                    changed |= tryNeighbour(i, i - w, 0, 1);
                    if (w > 1)
                        changed |= tryNeighbour(i, i - w + 1, -1, 1);
                }
                ++i;
                for (int x = 1; x < w - 1; ++x, ++i)
                {
                    if (dist[i] <= 0.0)
                        continue;
                    changed |= tryNeighbour(i, i - 1, 1, 0);
                    changed |= tryNeighbour(i, i - w - 1, 1, 1);
                    changed |= tryNeighbour(i, i - w, 0, 1);
                    changed |= tryNeighbour(i, i - w + 1, -1, 1);
                }
                if (w > 1 && dist[i] > 0.0)
                {
                    changed |= tryNeighbour(i, i - 1, 1, 0);
                    changed |= tryNeighbour(i, i - w - 1, 1, 1);
                    changed |= tryNeighbour(i, i - w, 0, 1);
                }
                i = y * w + w - 2;
                for (int x = w - 2; x >= 0; --x, --i)
                {
                    if (dist[i] > 0.0)
                        changed |= tryNeighbour(i, i + 1, -1, 0);
                }
            }
            // The backward sweep mirrors the forward one from the second-last row up, so edges
            // travel in all eight directions. The outer loop repeats until a full round changes
            // nothing.
            for (int y = h - 2; y >= 0; --y)
            {
                int i = y * w + w - 1;
                if (dist[i] > 0.0)
                {
                    changed |= tryNeighbour(i, i + w, 0, -1);
                    if (w > 1)
                        changed |= tryNeighbour(i, i + w - 1, 1, -1);
                }
                --i;
                for (int x = w - 2; x > 0; --x, --i)
                {
                    if (dist[i] <= 0.0)
                        continue;
                    changed |= tryNeighbour(i, i + 1, -1, 0);
                    changed |= tryNeighbour(i, i + w + 1, -1, -1);
                    changed |= tryNeighbour(i, i + w, 0, -1);
                    changed |= tryNeighbour(i, i + w - 1, 1, -1);
                }
                if (w > 1 && dist[i] > 0.0)
                {
                    changed |= tryNeighbour(i, i + 1, -1, 0);
                    changed |= tryNeighbour(i, i + w + 1, -1, -1);
                    changed |= tryNeighbour(i, i + w, 0, -1);
                }
                i = y * w + 1;
                for (int x = 1; x < w; ++x, ++i)
                {
                    if (dist[i] > 0.0)
                        changed |= tryNeighbour(i, i - 1, 1, 0);
                }
            }
        } while (changed);
    }
};

std::vector<double> distances(const std::vector<double>& img, int w, int h)
{
    std::vector<double> gx(img.size());
    std::vector<double> gy(img.size());
    computeGradient(img, w, h, gx, gy);
    DistanceTransform t{img, gx, gy, w, h, {}, {}, {}};
    t.run();
    // Negative values from edge cells more than half covered are cut to 0, so each call reports
    // distances only on its own side of the edge.
    for (double& d : t.dist)
        d = std::max(d, 0.0);
    return std::move(t.dist);
}

} // namespace

std::vector<unsigned char> DistanceMap::make(const unsigned char* coverage, int width, int height)
{
    // Null data or a non-positive size gives an empty field.
    if (!coverage || width < 1 || height < 1)
        return {};
    // Spread zero cells on each side give the field room beyond the glyph; for example, a 10x12
    // bitmap becomes 16x18.
    const int w = width + 2 * Spread;
    const int h = height + 2 * Spread;
    std::vector<double> grid(size_t(w) * h, 0.0);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            grid[size_t(row + Spread) * w + col + Spread] = coverage[size_t(row) * width + col] / 255.0;

    // Outside distances come from the coverage itself. After inverting it, the same transform
    // measures how deep inside cells lie.
    const std::vector<double> outside = distances(grid, w, h);
    for (double& v : grid)
        v = 1.0 - v;
    const std::vector<double> inside = distances(grid, w, h);

    std::vector<unsigned char> out(grid.size());
    for (size_t i = 0; i < out.size(); ++i)
    {
        // A cell 2 pixels outside gives 128 - 32 = 96, and one 3 pixels inside gives 128 + 48 =
        // 176. An all-zero bitmap finds no edge, so every cell stays at kUnknown and clamps to 0.
        const double d = 128.0 - 16.0 * (outside[i] - inside[i]);
        out[i] = static_cast<unsigned char>(std::clamp(d, 0.0, 255.0));
    }
    return out;
}

} // namespace engine
