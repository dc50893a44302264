#include "game/screens/LayoutFit.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{

using Fit = LayoutFit;

struct FitCase
{
    const char* name;
    Fit::Input in;
    Fit::Result out;
};

void PrintTo(const FitCase& c, std::ostream* out)
{
    *out << c.name;
}

Fit::Input fitInput(float size, float centre, float floor, float roof, Fit::Rest rest, Fit::Move move,
                    float most = 1.0f, float scale = 1.0f)
{
    Fit::Input in;
    in.size = size;
    in.centre = centre;
    in.scale = scale;
    in.floor = floor;
    in.roof = roof;
    in.rest = rest;
    in.move = move;
    in.mostScale = most;
    return in;
}

constexpr auto kFloor = Fit::Rest::OnFloor;
constexpr auto kRoof = Fit::Rest::UnderRoof;
constexpr auto kAlways = Fit::Move::Always;
constexpr auto kCovering = Fit::Move::WhenCovering;

// A 100-point node between a floor at 100 and a roof at 300 unless a case says otherwise.
const FitCase kFitCases[] = {
    {"RoomEnoughStandsOnTheFloorAtFullSize", fitInput(100, 250, 100, 300, kFloor, kAlways), {154, 1, true}},
    {"RoomEnoughHangsFromTheRoofAtFullSize", fitInput(100, 150, 100, 300, kRoof, kAlways), {246, 1, true}},
    {"LessRoomShrinksToIt", fitInput(100, 250, 100, 188, kFloor, kAlways), {144, 0.8f, true}},
    {"LessRoomShrinksUnderTheRoof", fitInput(100, 250, 100, 188, kRoof, kAlways), {144, 0.8f, true}},
    {"NeverBelowTheLeastScale", fitInput(100, 250, 100, 120, kFloor, kAlways), {129, 0.5f, true}},
    {"NeverAboveTheMostScale", fitInput(100, 250, 100, 500, kRoof, kAlways, 0.9f), {451, 0.9f, true}},
    {"NoRoomAtAllKeepsTheLeastScale", fitInput(100, 250, 300, 100, kRoof, kAlways), {71, 0.5f, true}},
    {"ClearStaysWhereItIs", fitInput(100, 200, 100, 300, kFloor, kCovering, 1.0f, 1.0f), {200, 1, false}},
    {"ClearAtItsOwnScaleStays", fitInput(100, 200, 100, 300, kFloor, kCovering, 1.0f, 0.7f), {200, 0.7f, false}},
    {"ReachingTheFloorMoves", fitInput(100, 153, 100, 300, kFloor, kCovering), {154, 1, true}},
    {"ReachingTheRoofMoves", fitInput(100, 247, 100, 300, kRoof, kCovering), {246, 1, true}},
    {"WithoutARoofOnlyTheFloorCounts", fitInput(100, 1000, 100, Fit::kNoEdge, kFloor, kCovering), {1000, 1, false}},
    {"AZeroSizeTakesTheMostScale", fitInput(0, 250, 100, 300, kFloor, kAlways, 0.9f), {104, 0.9f, true}},
};

class LayoutFitTest : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(LayoutFitTest, PlacesAndScales)
{
    const FitCase& c = GetParam();
    const Fit::Result out = Fit::fit(c.in);
    EXPECT_FLOAT_EQ(out.centre, c.out.centre);
    EXPECT_FLOAT_EQ(out.scale, c.out.scale);
    EXPECT_EQ(out.moved, c.out.moved);
    if (out.moved && out.scale > c.in.leastScale)
    {
        // Where it could shrink enough, it keeps the gap from both.
        EXPECT_TRUE(Fit::clears(out.centre, out.scale * c.in.size, c.in.floor, c.in.roof))
            << out.centre << " x " << out.scale;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LayoutFitTest, ::testing::ValuesIn(kFitCases),
                         [](const ::testing::TestParamInfo<FitCase>& param) { return param.param.name; });

TEST(LayoutFitClears, KeepsTheGapFromBothEdges)
{
    EXPECT_TRUE(Fit::clears(200, 100, 146, 254));
    EXPECT_FALSE(Fit::clears(200, 100, 146.5f, 254));
    EXPECT_FALSE(Fit::clears(200, 100, 146, 253.5f));
    EXPECT_TRUE(Fit::clears(200, 100, 150, 250, 0.0f));
}

} // namespace
