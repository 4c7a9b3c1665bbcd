/*
 * Pins the clock and light functions of DayCycle with fixed inputs. UTC seconds and an offset in
 * minutes become a local hour; an hour becomes a night flag, a clock text or a light sample eased
 * between key rows; and a sample becomes one tint. Hours outside a single day wrap, so the edges
 * of the day get most of the cases.
 */
#include "rules/world/day_cycle.h"

#include <gtest/gtest.h>

namespace tolvary {
namespace {

void expect_rgb_near(const Rgb& got, const Rgb& want, double tolerance) {
  EXPECT_NEAR(got.r, want.r, tolerance);
  EXPECT_NEAR(got.g, want.g, tolerance);
  EXPECT_NEAR(got.b, want.b, tolerance);
}

TEST(DayCycle, LocalHourAppliesOffsetAndWraps) {
  struct Case {
    double utc;
    int offset_minutes;
    double hour;
  };
  // The last row starts from a UTC midnight: 23 h plus 330 minutes is 28.5 h, which wraps to 4.5.
  const Case cases[] = {
      {0, 0, 0.0},
      {13.5 * 3600, 0, 13.5},
      {0, 120, 2.0},                        // east of UTC
      {0, -60, 23.0},                       // west of UTC wraps back a day
      {3 * 86400.0 + 1800, 60, 1.5},        // whole days drop out
      {-1800, 0, 23.5},                     // before the epoch
      {1767225600.0 + 23 * 3600, 330, 4.5}  // half-hour zone past midnight
  };
  for (const Case& c : cases) {
    const double h = DayCycle::local_hour(c.utc, c.offset_minutes);
    EXPECT_NEAR(h, c.hour, 1e-9) << c.utc << " " << c.offset_minutes;
    EXPECT_GE(h, 0.0);
    EXPECT_LT(h, 24.0);
  }
}

TEST(DayCycle, NightBoundaries) {
  // Night includes its first instant and excludes its last: 21.5 is night, 6.5 is already day.
  const std::pair<double, bool> cases[] = {{21.5, true},  {6.49, true}, {0.0, true},
                                           {23.99, true}, {6.5, false}, {21.49, false},
                                           {12.0, false}};
  for (const auto& [hour, night] : cases) EXPECT_EQ(DayCycle::is_night(hour), night) << hour;
}

TEST(DayCycle, FormatHour) {
  // Minutes are cut, not rounded: 23.999 h is 1439.94 minutes and stays 23:59, where rounding
  // would show 24:00. 49 wraps to 1 and -0.5 to 23.5.
  const std::pair<double, const char*> cases[] = {
      {7.5, "07:30"},   {23.999, "23:59"}, {24.0, "00:00"}, {0.0, "00:00"},
      {13.25, "13:15"}, {49.0, "01:00"},   {-0.5, "23:30"},
  };
  for (const auto& [hour, text] : cases) EXPECT_EQ(DayCycle::format_hour(hour), text) << hour;
}

TEST(DayCycle, SampleFollowsKeyRows) {
  // The row indices are part of the test: row 3 stands at 10:00 and row 1 at 5:30, so inserting a
  // key row earlier in the table shifts both.
  const DaySample ten = DayCycle::KEYS[3].light;
  EXPECT_EQ(DayCycle::sample(10.0), ten);
  EXPECT_EQ(DayCycle::sample(16.0), ten);
  EXPECT_EQ(DayCycle::sample(13.0), ten);  // between two equal rows
  EXPECT_EQ(DayCycle::sample(5.5), DayCycle::KEYS[1].light);
  EXPECT_EQ(DayCycle::sample(24.0), DayCycle::sample(0.0));
  EXPECT_EQ(DayCycle::sample(30.0), DayCycle::sample(6.0));

  // Eased, not linear: a quarter of the way from 7:00 to 10:00 is 15.625 % of the change.
  const DaySample s = DayCycle::sample(7.75);
  // With t = 0.75 / 3 = 0.25, the easing 3t² - 2t³ gives 0.1875 - 0.03125 = 0.15625. Sun energy
  // goes from 0.6 at 7:00 to 0.75 at 10:00, so the expected value is 0.6234375.
  EXPECT_NEAR(s.sun_energy, 0.6 + 0.15 * 0.15625, 1e-12);
  EXPECT_NEAR(s.ambient_color.b, 0.75 + 0.2 * 0.15625, 1e-12);
}

TEST(DayCycle, TintAtKeyMoments) {
  expect_rgb_near(DayCycle::tint(DayCycle::sample(12.0)), {0.938, 0.926, 0.945}, 0.001);
  expect_rgb_near(DayCycle::tint(DayCycle::sample(0.0)), {0.391, 0.420, 0.594}, 0.001);
  // Full daylight starts between 07:30 (weight 0.85) and 08:00 (weight 0.55).
  expect_rgb_near(DayCycle::tint(DayCycle::sample(7.5)), {0.85818, 0.71856, 0.65249}, 1e-4);
  expect_rgb_near(DayCycle::tint(DayCycle::sample(8.0)), {0.91510, 0.83876, 0.80737}, 1e-4);
}

}  // namespace
}  // namespace tolvary
