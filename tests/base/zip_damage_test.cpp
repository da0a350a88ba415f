// The reader on hostile input: every prefix of a small archive and thousands of seeded byte
// changes. Each case's bytes sit in a buffer of exactly their size, so that the sanitizer build
// catches any read past them; the reader must end with an error or a result it has checked.
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/zip_reader.h"
#include "zip_test_util.h"

namespace {

bytes small_archive() {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "row " + std::to_string(i) + "\n";
  return test_archive({{"a.bin", pattern_bytes(300, 7), true},
                       {"dir/b.txt", bytes(text.begin(), text.end()), false},
                       {"empty", {}, false},
                       {"zeros", bytes(5000, 0), false}},
                      "comment");
}

// Opens the bytes and extracts every entry; counts the members that came out. A member that
// comes out has its entry's size and CRC.
int read_all(const bytes& input, size_t length, int& extracted) {
  const std::unique_ptr<uint8_t[]> exact(new uint8_t[length ? length : 1]);
  std::copy(input.begin(), input.begin() + long(length), exact.get());
  zip_archive z;
  std::string error;
  if (!zip_open_memory(exact.get(), length, z, error)) return 0;
  for (size_t i = 0; i < z.entries.size(); ++i) {
    bytes out;
    if (!zip_extract(z, i, 1u << 20, out, error)) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    ++extracted;
    EXPECT_EQ(out.size(), z.entries[i].size);
    EXPECT_EQ(zip_crc32(out.data(), out.size()), z.entries[i].crc);
  }
  return 1;
}

TEST(ZipHostileInput, EveryTruncationIsRefusedAtOpen) {
  const bytes archive = small_archive();
  int extracted = 0;
  ASSERT_EQ(read_all(archive, archive.size(), extracted), 1);
  ASSERT_EQ(extracted, 4);
  for (size_t length = 0; length < archive.size(); ++length) {
    extracted = 0;
    EXPECT_EQ(read_all(archive, length, extracted), 0) << "opened the first " << length << " bytes";
  }
}

TEST(ZipHostileInput, RandomByteChangesEndInAnErrorOrACheckedResult) {
  const bytes archive = small_archive();
  const unsigned seed = 20261216;
  std::printf("seed %u\n", seed);
  std::mt19937 random(seed);
  int opened = 0, extracted = 0;
  for (int round = 0; round < 4000; ++round) {
    bytes changed = archive;
    const int changes = 1 + int(random() % 4);
    for (int k = 0; k < changes; ++k) {
      const size_t at = random() % changed.size();
      // Half the changes are small numbers, so that sizes and lengths take near values too.
      changed[at] = random() % 2 ? uint8_t(random()) : uint8_t(changed[at] + int(random() % 5) - 2);
    }
    SCOPED_TRACE("round " + std::to_string(round));
    opened += read_all(changed, changed.size(), extracted);
  }
  // Most changes land in member data: the archive still opens, and the damage shows as refusals.
  EXPECT_GT(opened, 1000);
  EXPECT_GT(extracted, 1000);
  EXPECT_LT(extracted, opened * 4);
}

}  // namespace
