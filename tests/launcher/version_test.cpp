/*
 * Checks the order of dotted version texts with a table of pairs.
 */
#include "launcher/update/version.h"

#include <gtest/gtest.h>

TEST(Version, ComparesPartByPart) {
  struct row {
    const char *a, *b;
    bool newer;
  };
  // Parts compare as numbers, so 1.10 is newer than 1.9. An added zero part, as in 1.9.0, makes
  // nothing newer.
  const row rows[] = {
      {"2.0.1", "1.9", true}, {"1.9", "1.9", false},   {"1.9.0", "1.9", false}, {"1.10", "1.9", true},
      {"1.9", "1.10", false}, {"1.9.1", "1.9", true},  {"1.8.9", "1.9", false}, {"2", "1.99.99", true},
      {"", "1.9", false},     {"garbage", "0", false}, {"1.9", "", true},
  };
  for (const row& r : rows) EXPECT_EQ(version_newer(r.a, r.b), r.newer) << r.a << " vs " << r.b;
  EXPECT_TRUE(version_compare_works());
}
