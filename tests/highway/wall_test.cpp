/*
 * Checks how a wall picks its next model: a running count or a random number is looked up against
 * the accumulated incidences of its sets. The helpers build walls with numbered incidences and
 * turn the returned models into letters, so that a run of draws reads as a string. Models are only
 * selected here, never built.
 */
#include "highway/wall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

#include "highway/double_sided_wall.h"
#include "highway/single_sided_wall.h"
#include "platform/base/random.h"

namespace Corvid::Highway {
namespace {

// Which set of `w` a returned model belongs to: 'A', 'B', ... by position.
char Which(const Wall& w, const Engine::Template& model) {
    // Compares addresses, so the wall has to return a reference to its own model; a copy would
    // come out as '?'.
    for (std::size_t i = 0; i < w.walls.size(); ++i)
        if (&w.walls[i].model == &model) return static_cast<char>('A' + i);
    return '?';
}

template <class W = SingleSidedWall>
W Make(std::initializer_list<int32_t> incidences, Wall::SpawnPattern pattern) {
    W w;
    // The factory throws an int, which ExpectFailure does not catch, so a selection that built its
    // model would fail the test.
    for (int32_t i : incidences) w.walls.push_back({[](Engine::Scene&) -> Engine::GameObject& { throw 0; }, i});
    w.spawnPattern = pattern;
    return w;
}

std::string Draw(Wall& w, int n, Engine::Random& random) {
    std::string out;
    // The count stays in the wall between draws, so a second call would carry on the rotation.
    for (int i = 0; i < n; ++i) out += Which(w, w.wall(random));
    return out;
}

void ExpectFailure(const std::function<void()>& f, const std::string& message) {
    try {
        f();
        ADD_FAILURE() << "no error, expected \"" << message << "\"";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

const std::string kNoMatch = "No WallSet matches argument 'totalIncidence'";

TEST(Wall, InOrderGivesEachSetItsIncidenceInARow) {
    Engine::Random random;
    // The sums are 2 and 3: counts 1 and 2 give A, 3 gives B, then the count wraps to 1.
    auto w = Make<DoubleSidedWall>({2, 1}, Wall::SpawnPattern::InOrder);
    EXPECT_EQ(Draw(w, 9, random), "AABAABAAB");
    EXPECT_EQ(w.count, 1);  // a whole number of rotations: back at the start

    auto z = Make({1, 0, 2}, Wall::SpawnPattern::InOrder);
    EXPECT_EQ(Draw(z, 6, random), "ACCACC");  // a zero-incidence set never comes up
}

TEST(Wall, RandomFollowsIncidences) {
    Engine::Random random(9);
    auto w = Make({1, 0, 1}, Wall::SpawnPattern::Random);
    const std::string s = Draw(w, 4000, random);
    EXPECT_EQ(s.find('B'), std::string::npos);
    const auto a = std::count(s.begin(), s.end(), 'A');
    EXPECT_NEAR(a / 4000.0, 0.5, 0.03);
}

TEST(Wall, GetWallSetTakesTheFirstSetReachingTheValue) {
    auto w = Make({2, 0, 3}, Wall::SpawnPattern::InOrder);
    EXPECT_EQ(w.sumOfWallIncidence(), 5);
    // The running sums are 2, 2 and 5. A value of 3 passes A and B and stops at C; 6 is beyond the
    // last sum and throws.
    const std::pair<int32_t, char> cases[] = {{-4, 'A'}, {0, 'A'}, {1, 'A'}, {2, 'A'}, {3, 'C'}, {5, 'C'}};
    for (auto [value, expected] : cases) EXPECT_EQ(Which(w, w.GetWallSet(value).model), expected) << value;
    ExpectFailure([&] { w.GetWallSet(6); }, kNoMatch);
}

TEST(Wall, EmptyRotationAndUnknownPatternFailWithTheirMessages) {
    Engine::Random random;
    for (auto pattern : {Wall::SpawnPattern::InOrder, Wall::SpawnPattern::Random}) {
        auto none = Make({}, pattern);
        ExpectFailure([&] { none.wall(random); }, kNoMatch);
        auto zeros = Make({0, 0}, pattern);
        zeros.count = 0;  // would match the first set; an empty rotation still fails
        ExpectFailure([&] { zeros.wall(random); }, kNoMatch);
    }
    // The incidence of 1 keeps the rotation non-empty, so the error can only come from the
    // pattern.
    auto w = Make({1}, static_cast<Wall::SpawnPattern>(2));
    ExpectFailure([&] { w.wall(random); }, "Spawn pattern value is invalid");
}

TEST(Wall, DimensionsReadTheirFields) {
    SingleSidedWall w;
    w.wallLength = 12.5f;
    w.wallWidth = 0.4f;
    EXPECT_EQ(w.length(), 12.5f);
    EXPECT_EQ(w.width(), 0.4f);
    EXPECT_EQ(w.count, 1);
    EXPECT_EQ(w.spawnPattern, Wall::SpawnPattern::InOrder);
}

}  // namespace
}  // namespace Corvid::Highway
