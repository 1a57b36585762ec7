/*
 * Plays picture shows on one or more monitors without a screen or a clock and compares the changes
 * that MonitorSchedule deals out: which monitor, at what moment, which picture. Each step asks
 * Next for a change and then reports through Shown how long that picture stays, which sets when
 * the same monitor comes up again. Play runs this loop for the table cases, while the tests of
 * lookahead and random order drive the schedule themselves. ListedShapes supplies the picture
 * shapes and records which ones were asked for. OrderMonitors and ShapeOf are tested on their own
 * at the end.
 */
#include <engine/MonitorSchedule.h>

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

// Changes compare and print by their fields (found by lookup in the schedule's namespace).
bool operator==(const MonitorSchedule::Change& a, const MonitorSchedule::Change& b) {
  return a.monitor == b.monitor && a.atMs == b.atMs && a.picture == b.picture;
}
std::ostream& operator<<(std::ostream& out, const MonitorSchedule::Change& c) {
  return out << "{monitor " << c.monitor << ", " << c.atMs << " ms, picture " << c.picture << "}";
}

namespace {

using Change = MonitorSchedule::Change;
constexpr Shape L = Shape::Landscape;
constexpr Shape P = Shape::Portrait;
constexpr Shape S = Shape::Square;


// Shapes from a list, counting the pictures asked for.
struct ListedShapes : PictureShapes {
  explicit ListedShapes(std::vector<Shape> list) : shapes(std::move(list)) {}
  Shape ShapeAt(int32_t picture) override {
    asked.insert(picture);
    // at() throws for an index outside the list, negative ones included, so a schedule that asks
    // for a picture the show does not have fails the test.
    return shapes.at(static_cast<size_t>(picture));
  }
  std::vector<Shape> shapes;
  // A set, so asking twice for the same picture counts once.
  std::set<int32_t> asked;
};

// The first `steps` changes of a show whose pictures have these shapes and display times (the
// last display time repeats for the pictures after it).
std::vector<Change> Play(const std::vector<Shape>& monitors, const std::vector<Shape>& pictures,
                         MonitorMode mode, std::vector<uint32_t> displayMs, size_t steps) {
  // displayMs must not be empty. Its first entry sets the stagger of the first changes, shared
  // among the monitors: 4000 ms on three monitors starts them at 0, 1333 and 2666. When it is 0
  // there is nothing to share, and the 1500 ms spacing is used instead.
  MonitorSchedule schedule(monitors, pictures.size(), mode, displayMs[0], 1500);
  ListedShapes shapes(pictures);
  std::vector<Change> changes;
  while (changes.size() < steps) {
    auto change = schedule.Next(shapes);
    // Next returns nothing once each monitor keeps its picture for good, so the result can be
    // shorter than steps.
    if (!change) break;
    changes.push_back(*change);
    const size_t p = static_cast<size_t>(change->picture);
    // Shown must follow each Next, since the monitor's next turn is counted from this display
    // time. With times 4000, 10000 and 2000, monitor 0 shows picture 0 at 0, picture 2 at 4000 and
    // is due again at 6000, while monitor 1 holds picture 1 from 2000 to 12000. A time of 0 means
    // the picture stays for good.
    schedule.Shown(*change, displayMs[std::min(p, displayMs.size() - 1)]);
  }
  return changes;
}

struct ScheduleCase {
  const char* name;
  std::vector<Shape> monitors;
  std::vector<Shape> pictures;
  MonitorMode mode;
  std::vector<uint32_t> displayMs;
  // Also sets how many changes are played, so a case says nothing about what comes after its last
  // entry.
  std::vector<Change> changes;
};

// When matching, a picture passed over is kept for a later turn, not lost. In the first match case
// the portrait monitor skips picture 1 at 2000 and takes 2, and the landscape monitor gets 1 at
// 4000. At 10000 only landscape picture 5 is left of the round, so the portrait monitor reaches
// into the next round for picture 2, and 5 goes out at 12000.
const ScheduleCase kCases[] = {
    {"one monitor plays the list in order", {L}, {L, P, S}, MonitorMode::Each, {4000},
     {{0, 0, 0}, {0, 4000, 1}, {0, 8000, 2}, {0, 12000, 0}}},
    {"two monitors take turns, half a display time apart", {L, P}, {L, L, L, L}, MonitorMode::Each,
     {4000}, {{0, 0, 0}, {1, 2000, 1}, {0, 4000, 2}, {1, 6000, 3}, {0, 8000, 0}, {1, 10000, 1}}},
    {"three monitors, two pictures", {L, L, L}, {L, L}, MonitorMode::Each, {4000},
     {{0, 0, 0}, {1, 1333, 1}, {2, 2666, 0}, {0, 4000, 1}, {1, 5333, 0}, {2, 6666, 1}}},
    {"four monitors, five pictures", {L, P, L, S}, {L, L, L, L, L}, MonitorMode::Each, {2000},
     {{0, 0, 0}, {1, 500, 1}, {2, 1000, 2}, {3, 1500, 3}, {0, 2000, 4}, {1, 2500, 0}, {2, 3000, 1}}},
    {"each monitor keeps its own picture's display time", {L, L}, {L, L, L}, MonitorMode::Each,
     {4000, 10000, 2000},
     {{0, 0, 0}, {1, 2000, 1}, {0, 4000, 2}, {0, 6000, 0}, {0, 10000, 1}, {1, 12000, 2}}},
    {"each ignores the shapes", {L, P}, {L, L, P, L}, MonitorMode::Each, {4000},
     {{0, 0, 0}, {1, 2000, 1}, {0, 4000, 2}, {1, 6000, 3}}},
    {"match: the portrait monitor takes the portrait pictures", {L, P}, {L, L, P, L, P, L},
     MonitorMode::Match, {4000},
     {{0, 0, 0}, {1, 2000, 2}, {0, 4000, 1}, {1, 6000, 4}, {0, 8000, 3}, {0 + 1, 10000, 2},
      {0, 12000, 5}, {1, 14000, 4}}},
    {"match: a square monitor takes the next picture of any shape", {P, S}, {L, P, L, P},
     MonitorMode::Match, {4000}, {{0, 0, 1}, {1, 2000, 0}, {0, 4000, 3}, {1, 6000, 2}}},
    {"match: none of the monitor's shape, the next picture", {L, P}, {L, L, L}, MonitorMode::Match,
     {4000}, {{0, 0, 0}, {1, 2000, 1}, {0, 4000, 2}, {1, 6000, 0}}},
    {"match: a picture whose shape is unknown is never matched", {P}, {Shape::Unknown, L, P},
     MonitorMode::Match, {4000}, {{0, 0, 2}, {0, 4000, 0}, {0, 8000, 1}, {0, 12000, 2}}},
    // The portrait monitor's lookahead reaches into the next round before the square picture
    // 2 comes up: it shows picture 1 again, and the square pictures go to whichever monitor
    // finds none of its shape within reach.
    {"match: square pictures go to a monitor with none of its shape within reach", {L, P},
     {S, P, S, L}, MonitorMode::Match, {4000},
     {{0, 0, 3}, {1, 2000, 1}, {0, 4000, 0}, {1, 6000, 1}, {0, 8000, 2}, {1, 10000, 0}}},
    {"match: two portrait monitors share the portrait pictures", {P, P, L}, {P, L, P, L, P, L},
     MonitorMode::Match, {3000},
     {{0, 0, 0}, {1, 1000, 2}, {2, 2000, 1}, {0, 3000, 4}, {1, 4000, 0}, {2, 5000, 3}}},
    {"a picture shown for good stops its monitor only", {L, L}, {L, L, L}, MonitorMode::Each,
     {4000, 0, 4000}, {{0, 0, 0}, {1, 2000, 1}, {0, 4000, 2}, {0, 8000, 0}, {0, 12000, 1}}},
    {"the first picture shown for good: the first changes follow the spacing", {L, L, L}, {L},
     MonitorMode::Each, {0}, {{0, 0, 0}, {1, 1500, 0}, {2, 3000, 0}}},
};

// googletest finds this by its name and prints the case name instead of the bytes of the struct.
void PrintTo(const ScheduleCase& c, std::ostream* out) { *out << c.name; }

class MonitorScheduleTest : public testing::TestWithParam<ScheduleCase> {};

TEST_P(MonitorScheduleTest, DealsPicturesToMonitorsInTurn) {
  const ScheduleCase& c = GetParam();
  EXPECT_EQ(Play(c.monitors, c.pictures, c.mode, c.displayMs, c.changes.size()), c.changes) << c.name;
}

// The prefix makes these run as the suite Cases/MonitorScheduleTest, apart from the plain tests
// below that share the name but not the fixture.
INSTANTIATE_TEST_SUITE_P(Cases, MonitorScheduleTest, testing::ValuesIn(kCases));

TEST(MonitorScheduleTest, EndsWhenEveryMonitorKeepsItsPictureForGood) {
  // Monitor 1 stops at 2000 with picture 1; monitor 0 goes on with 2, 0 and then 1 at 12000, where
  // it stops too: five changes, though ten were asked for.
  EXPECT_EQ(Play({L, L}, {L, L, L}, MonitorMode::Each, {4000, 0, 4000}, 10).size(), 5u);
  EXPECT_EQ(Play({L, P}, {L}, MonitorMode::Each, {0}, 10).size(), 2u);
}

TEST(MonitorScheduleTest, NoTwoChangesStartTogether) {
  for (size_t n = 1; n <= 4; ++n) {
    std::vector<Change> changes =
        Play(std::vector<Shape>(n, L), std::vector<Shape>(7, L), MonitorMode::Each, {4000}, 40);
    std::set<uint64_t> moments;
    // insert reports false in second when the moment is already in the set, that is, when two
    // changes coincide.
    for (const Change& c : changes) EXPECT_TRUE(moments.insert(c.atMs).second) << n << " monitors";
  }
}

TEST(MonitorScheduleTest, MatchingReadsOnlyTheShapesWithinItsLookahead) {
  std::vector<Shape> pictures(100, L);
  // The one portrait picture must lie beyond the lookahead for the fallback to picture 0 to be
  // tested, so kMatchLookahead may not exceed 50 here.
  pictures[50] = P;
  MonitorSchedule schedule({P}, pictures.size(), MonitorMode::Match, 4000, 1500);
  ListedShapes shapes(pictures);
  auto change = schedule.Next(shapes);
  ASSERT_TRUE(change);
  EXPECT_EQ(change->picture, 0);  // no portrait picture within reach
  EXPECT_EQ(shapes.asked.size(), kMatchLookahead);
  // Together with the count above, a highest index of kMatchLookahead - 1 means that exactly the
  // first kMatchLookahead pictures were asked for.
  EXPECT_EQ(*shapes.asked.rbegin(), static_cast<int32_t>(kMatchLookahead) - 1);
}

TEST(MonitorScheduleTest, EveryPictureIsDealtOnceARoundWhenMatching) {
  // A long run over a mix: each picture comes round as often as any other.
  const std::vector<Shape> pictures = {L, P, P, S, L, L, P, L, S, P, L};
  std::vector<Change> changes = Play({L, P, S}, pictures, MonitorMode::Match, {3000}, 33 * pictures.size());
  std::vector<int> shown(pictures.size());
  for (const Change& c : changes) ++shown[static_cast<size_t>(c.picture)];
  // 33 rounds of 11 pictures make 363 changes. The tolerance of 2 is there because matching takes
  // some pictures ahead of their round, so the run can end with rounds partly dealt.
  for (size_t p = 0; p < pictures.size(); ++p) EXPECT_NEAR(shown[p], 33, 2) << "picture " << p;
}

// In random order: for 1 to 4 monitors and shows of 1 to 12 pictures, every pass deals each
// picture once, the passes are not the play list's order, and whenever the show has pictures
// enough (2 × (monitors − 1)) no two monitors show the same picture at once.
TEST(MonitorScheduleTest, RandomOrderDealsEveryPictureOnceAPassAndKeepsTheMonitorsApart) {
  // The fixed seed and the plain modulo below give the same numbers with every standard library,
  // so a failure can be repeated.
  std::mt19937 generator(5);
  const RandomBelow random = [&generator](uint32_t n) {
    return static_cast<uint32_t>(generator() % n);
  };
  for (size_t monitors = 1; monitors <= 4; ++monitors) {
    for (size_t count = 1; count <= 12; ++count) {
      MonitorSchedule schedule(std::vector<Shape>(monitors, L), count, MonitorMode::Each, 4000, 1500);
      schedule.Shuffle(random);
      ListedShapes shapes(std::vector<Shape>(count, L));
      std::vector<int32_t> showing(monitors, -1);
      std::vector<int32_t> dealt;
      bool inListOrder = true;
      for (size_t step = 0; step < 10 * count + monitors; ++step) {
        auto change = schedule.Next(shapes);
        ASSERT_TRUE(change);
        showing[change->monitor] = change->picture;
        dealt.push_back(change->picture);
        if (change->picture != static_cast<int32_t>((dealt.size() - 1) % count)) inListOrder = false;
        schedule.Shown(*change, 4000);
        // Waits until each monitor has had its first picture, as the initial -1 entries would
        // otherwise be counted as pictures. Four monitors are checked from 6 pictures up, three
        // from 4 and two from 2.
        if (count >= 2 * (monitors - 1) && step + 1 >= monitors) {
          std::set<int32_t> distinct(showing.begin(), showing.end());
          ASSERT_EQ(distinct.size(), std::min(monitors, count))
              << monitors << " monitors, " << count << " pictures, step " << step;
        }
      }
      // Looks at the first nine passes. A slice of count deals holding count different pictures
      // has no repeats, so each picture came up once in it.
      for (size_t pass = 0; pass + 1 < 10; ++pass) {
        std::set<int32_t> once(dealt.begin() + static_cast<std::ptrdiff_t>(pass * count),
                               dealt.begin() + static_cast<std::ptrdiff_t>((pass + 1) * count));
        EXPECT_EQ(once.size(), count) << monitors << " monitors, " << count << " pictures, pass " << pass;
      }
      // One picture has a single order, and two pictures kept apart on two monitors can only
      // alternate, so list order may rightly turn up there.
      if (count >= 3) {
        EXPECT_FALSE(inListOrder) << monitors << " monitors, " << count << " pictures";
      }
    }
  }
}

TEST(OrderMonitorsTest, PrimaryFirstThenLeftToRightThenTopToBottom) {
  const std::vector<MonitorArea> monitors = {
      {1920, 0, 1080, 1920}, {0, 0, 1920, 1080}, {-1280, 0, 1280, 1024}, {0, 1080, 1920, 1080}};
  EXPECT_EQ(OrderMonitors(monitors, 1), (std::vector<size_t>{1, 2, 3, 0}));
  // Monitors 1 and 3 share the left edge 0, so their tops, 0 and 1080, decide.
  EXPECT_EQ(OrderMonitors(monitors, 0), (std::vector<size_t>{0, 2, 1, 3}));
  EXPECT_EQ(OrderMonitors({{0, 0, 800, 600}}, 0), (std::vector<size_t>{0}));
}

TEST(ShapeOfTest, ComparesTheSides) {
  EXPECT_EQ(ShapeOf(1280, 720), Shape::Landscape);
  EXPECT_EQ(ShapeOf(600, 800), Shape::Portrait);
  EXPECT_EQ(ShapeOf(500, 500), Shape::Square);
  // A side of 0 gives Unknown, although comparing the sides alone would make this portrait.
  EXPECT_EQ(ShapeOf(0, 500), Shape::Unknown);
}

}  // namespace
