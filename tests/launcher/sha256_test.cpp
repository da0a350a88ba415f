#include "base/sha256.h"

#include <gtest/gtest.h>

#include <string>

TEST(Sha256, KnownDigests) {
  struct row {
    const char* what;
    std::string data;
    const char* digest;
  };
  const row rows[] = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the first block's padding.
      {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"112 bytes",
       "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrst"
       "u",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      // Zero bytes inside the data count: the digest is over the length given, not up to a NUL.
      {"64 zero bytes", std::string(64, '\0'), "f5a5fd42d16a20302798ef6ed309979b43003d2320d9f0e8ea9831a92759fb4b"},
      {"55 zeros and 0x80", std::string(55, '\0') + '\x80',
       "cc6646781b2d7cb2962557205015ae2ce3d54a611b49ad13ee252feff1a9b076"},
      {"a million a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const row& r : rows) EXPECT_EQ(sha256_hex(r.data), r.digest) << r.what;
}
