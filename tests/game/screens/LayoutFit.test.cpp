/*
 * Table-checks LayoutFit, which places a node along one axis between a floor and a roof and picks
 * its scale. fit takes a whole Input; the named helpers take a span and edges; scaleToFit and
 * clears are checked on their own. Each row's name is both the printed value and the test name.
 * The tables agree on a default gap of 4 points from each edge, e.g. the node's foot on a floor at
 * 100 puts a 100-point node's centre at 154.
 */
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

// Prints only the name, so a failing case is reported by its row name.
void PrintTo(const FitCase& c, std::ostream* out)
{
    *out << c.name;
}

// Builds an Input with scale and mostScale defaulting to 1; leastScale is left at its default.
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

// Worked rows: room 100..188 leaves 88 − 8 = 80 points, so scale 0.8 and centre 100 + 4 + 40 =
// 144. Room 100..120 would need 0.12, which is clamped up to 0.5, giving centre 129. Centre 153
// puts the foot at 103, inside the gap, so the node moves to 154. A zero size takes the most
// scale, 0.9, and sits at 104.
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
    // At full size it would reach the floor (100..200), at 0.7 it clears it (115..185).
    {"ClearAtItsOwnScaleStays", fitInput(100, 150, 100, 300, kFloor, kCovering, 1.0f, 0.7f), {150, 0.7f, false}},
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
    // The clearance check is skipped at the least scale, where the node may not fit; e.g. 50
    // points cannot clear both edges of 12 points of room.
    if (out.moved && out.scale > c.in.leastScale)
    {
        // Where it could shrink enough, it keeps the gap from both.
        EXPECT_TRUE(Fit::clears(out.centre, out.scale * c.in.size, c.in.floor, c.in.roof))
            << out.centre << " x " << out.scale;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LayoutFitTest, ::testing::ValuesIn(kFitCases),
                         [](const ::testing::TestParamInfo<FitCase>& param) { return param.param.name; });

enum class Named
{
    StandOn,
    StandOnWithoutAGap,
    HangFrom,
    StandAt,
    HangAt,
    KeepAbove,
    KeepUnder,
    KeepBetween,
};

struct NamedCase
{
    const char* name;
    Named fit;
    Fit::Span node;
    float floor;
    float roof;
    float mostScale;
    Fit::Result out;
};

void PrintTo(const NamedCase& c, std::ostream* out)
{
    *out << c.name;
}

// HangFrom and HangAt take the roof before the floor, so the edges are passed in that order.
Fit::Result fitNamed(const NamedCase& c)
{
    switch (c.fit)
    {
    case Named::StandOn:
        return Fit::standOn(c.node, c.floor, c.roof, c.mostScale);
    case Named::StandOnWithoutAGap:
        return Fit::standOn(c.node, c.floor, c.roof, c.mostScale, 0.0f);
    case Named::HangFrom:
        return Fit::hangFrom(c.node, c.roof, c.floor, c.mostScale);
    case Named::StandAt:
        return Fit::standAt(c.node, c.floor, c.roof);
    case Named::HangAt:
        return Fit::hangAt(c.node, c.roof, c.floor, c.mostScale);
    case Named::KeepAbove:
        return Fit::keepAbove(c.node, c.floor);
    case Named::KeepUnder:
        return Fit::keepUnder(c.node, c.roof);
    case Named::KeepBetween:
        return Fit::keepBetween(c.node, c.floor, c.roof);
    }
    // Each listed enumerator returns from its case, so this line only serves values outside them.
    return {};
}

// A 100-point node; `floor` and `roof` are the edges the fit is handed (for `StandAt` and `HangAt`, the line its
// own foot or top goes on).
const NamedCase kNamedCases[] = {
    {"StandOnShrinksToTheRoom", Named::StandOn, {100, 0}, 100, 188, 1, {144, 0.8f, true}},
    {"StandOnWithoutAGapTouchesBoth", Named::StandOnWithoutAGap, {100, 0}, 100, 180, 1, {140, 0.8f, true}},
    {"StandOnWithoutARoofTakesTheMostScale",
     Named::StandOn,
     {100, 0, 0.6f},
     100,
     Fit::kNoEdge,
     0.9f,
     {149, 0.9f, true}},
    {"HangFromUnderTheRoof", Named::HangFrom, {100, 0}, 100, 300, 1, {246, 1, true}},
    {"HangFromNeverAboveTheMostScale", Named::HangFrom, {100, 0}, 100, 500, 0.9f, {451, 0.9f, true}},
    {"StandAtPutsItsFootOnTheLine", Named::StandAt, {100, 0}, 100, 300, 1, {150, 1, true}},
    {"StandAtShrinksUnderTheRoofOnly", Named::StandAt, {100, 0}, 100, 184, 1, {140, 0.8f, true}},
    {"HangAtPutsItsTopOnTheLine", Named::HangAt, {100, 0}, 100, 300, 1, {250, 1, true}},
    {"HangAtShrinksOverTheFloorOnly", Named::HangAt, {100, 0}, 224, 300, 1, {264, 0.72f, true}},
    {"KeepAboveLeavesAClearOne", Named::KeepAbove, {100, 200}, 100, 0, 1, {200, 1, false}},
    {"KeepAboveKeepsItsScale", Named::KeepAbove, {100, 130, 0.6f}, 100, 0, 1, {134, 0.6f, true}},
    {"KeepUnderKeepsItsScale", Named::KeepUnder, {100, 280, 0.6f}, 0, 300, 1, {266, 0.6f, true}},
    {"KeepBetweenComesInFromTheFloor", Named::KeepBetween, {100, 40}, 0, 320, 1, {54, 1, true}},
    {"KeepBetweenComesInFromTheRoof", Named::KeepBetween, {100, 300}, 0, 320, 1, {266, 1, true}},
    {"KeepBetweenLeavesAClearOne", Named::KeepBetween, {100, 160}, 0, 320, 1, {160, 1, false}},
};

class LayoutFitNamedTest : public ::testing::TestWithParam<NamedCase>
{
};

TEST_P(LayoutFitNamedTest, PlacesAndScales)
{
    const NamedCase& c = GetParam();
    const Fit::Result out = fitNamed(c);
    EXPECT_FLOAT_EQ(out.centre, c.out.centre);
    EXPECT_FLOAT_EQ(out.scale, c.out.scale);
    EXPECT_EQ(out.moved, c.out.moved);
}

INSTANTIATE_TEST_SUITE_P(Cases, LayoutFitNamedTest, ::testing::ValuesIn(kNamedCases),
                         [](const ::testing::TestParamInfo<NamedCase>& param) { return param.param.name; });

TEST(LayoutFitScaleToFit, ShrinksAsFarAsTheRoomAsksAndNeverGrows)
{
    // Room 10..90 is 80 for a size of 100, so 0.8; 0.5 points of room gives 0.005, with no clamp.
    EXPECT_FLOAT_EQ(Fit::scaleToFit(100, 10, 90), 0.8f);
    EXPECT_FLOAT_EQ(Fit::scaleToFit(100, 10, 10.5f), 0.005f) << "no least scale";
    EXPECT_FLOAT_EQ(Fit::scaleToFit(100, 10, 200), 1.0f);
    EXPECT_FLOAT_EQ(Fit::scaleToFit(0, 10, 90), 1.0f) << "no size";
    // Roof below floor leaves no room, and the scale stays 1.
    EXPECT_FLOAT_EQ(Fit::scaleToFit(100, 90, 10), 1.0f) << "no room to fit into";
}

TEST(LayoutFitClears, KeepsTheGapFromBothEdges)
{
    // Centre 200 and size 100 span 150..250; with a gap of 4 the edges 146 and 254 are just clear,
    // and half a point more fails.
    EXPECT_TRUE(Fit::clears(200, 100, 146, 254));
    EXPECT_FALSE(Fit::clears(200, 100, 146.5f, 254));
    EXPECT_FALSE(Fit::clears(200, 100, 146, 253.5f));
    // With a gap of 0 the span may touch both edges.
    EXPECT_TRUE(Fit::clears(200, 100, 150, 250, 0.0f));
}

} // namespace
