/*
 * Checks the choice of the road's next bend in its two halves and then joined: the last two
 * directions give three weights, and one draw against those weights gives a direction. The halves
 * are plain function calls with exact expectations; the joined run goes through the component with
 * a seeded generator, so its tallies repeat.
 */
#include "highway/turn_rule.h"

#include <gtest/gtest.h>

#include <map>

#include "highway/highway_pooling.h"
#include "platform/runtime/runtime.h"

namespace Kestrel {
namespace {

using D = HighwayDirectionType;

TEST(TurnWeights, EveryRowOfTheTable) {
    struct Row {
        D lastLast, last;
        TurnWeights w;
    };
    // Each row adds up to 1, and swapping left with right throughout a row gives another row of
    // the table, so a change to one side needs its mirror.
    const Row rows[] = {
        {D::straight, D::straight, {0.4f, 0.3f, 0.3f}}, {D::left, D::straight, {0.5f, 0.3f, 0.2f}},
        {D::right, D::straight, {0.5f, 0.2f, 0.3f}},    {D::straight, D::left, {0.5f, 0.1f, 0.4f}},
        {D::left, D::left, {0.8f, 0.0f, 0.2f}},         {D::right, D::left, {0.9f, 0.05f, 0.05f}},
        {D::straight, D::right, {0.5f, 0.4f, 0.1f}},    {D::left, D::right, {0.9f, 0.05f, 0.05f}},
        {D::right, D::right, {0.8f, 0.2f, 0.0f}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "lastLast " << int(r.lastLast) << ", last " << int(r.last));
        const TurnWeights w = TurnWeightsAfter(r.lastLast, r.last);
        EXPECT_FLOAT_EQ(w.straight, r.w.straight);
        EXPECT_FLOAT_EQ(w.left, r.w.left);
        EXPECT_FLOAT_EQ(w.right, r.w.right);
    }
}

TEST(TurnWeights, DrawIsTestedStraightThenRightThenLeft) {
    struct Case {
        float r, s, l, rt;
        D expected;
    };
    // A bound belongs to the next direction: with 0.4, 0.3, 0.3 a draw of 0.4 is already right,
    // and left starts at about 0.7.
    const Case cases[] = {
        {0.0f, 0.4f, 0.3f, 0.3f, D::straight}, {0.39f, 0.4f, 0.3f, 0.3f, D::straight},
        {0.4f, 0.4f, 0.3f, 0.3f, D::right},    {0.69f, 0.4f, 0.3f, 0.3f, D::right},
        {0.71f, 0.4f, 0.3f, 0.3f, D::left},     {1.0f, 0.4f, 0.3f, 0.3f, D::left},
        {0.99f, 0.8f, 0.0f, 0.2f, D::right},   {1.0f, 0.8f, 0.0f, 0.2f, D::left},  // the total itself
        {0.0f, 0.0f, 0.0f, 0.0f, D::left},     {0.0f, 0.0f, 1.0f, 0.0f, D::left},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DirectionForDraw(c.r, c.s, c.l, c.rt), c.expected) << "draw " << c.r << " of (" << c.s << ", "
                                                                      << c.l << ", " << c.rt << ")";
}

TEST(TurnWeights, ChooseRandomFollowsTheWeights) {
    Engine::Runtime runtime;
    auto& pooling = runtime.CreateObject("Highway").AddComponent<HighwayPooling>();
    runtime.random().Seed(7);
    std::map<D, int> n;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) ++n[pooling.ChooseRandom(0.8f, 0.0f, 0.2f)];
    // Exactly zero, not merely near it: left is what remains once straight and right have used up
    // the whole range.
    EXPECT_EQ(n[D::left], 0);
    EXPECT_NEAR(n[D::straight] / double(draws), 0.8, 0.02);
    EXPECT_NEAR(n[D::right] / double(draws), 0.2, 0.02);
    EXPECT_EQ(pooling.ChooseRandom(0, 0, 0), D::left);  // the only draw is the total
}

}  // namespace
}  // namespace Kestrel
