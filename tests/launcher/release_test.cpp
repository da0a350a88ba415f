// The release document search, address splitting, member names and the digest, without a server.
#include "launcher/update/release.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sha256.h"
#include "launcher/update/asset_choice.h"
#include "launcher/update/update_archive.h"
#include "launcher/update/web_get.h"

namespace {

// SHA-256 takes 64 hex digits. The two values differ, so a digest taken from the wrong asset shows
// up in the comparison.
const std::string hex_a(64, 'a');
const std::string hex_b = std::string(32, '0') + std::string(32, 'f');

// Builds one JSON member without a comma and without checking hex, so the rows can also pass
// digests that are too short or hold a wrong digit.
std::string digest(const std::string& hex) { return "\"digest\": \"sha256:" + hex + "\""; }

// The result is 0 when a usable version was found and 1 otherwise. A missing address or digest is
// no failure: the version still counts, and the field stays empty.
TEST(ReleaseDocument, VersionAddressAndDigest) {
  struct row {
    const char* what;
    std::string doc;
    int result;
    std::string version, url, sha256;
  };
  // The file name holds no system word and it is the only ZIP in the rows that use it, so the
  // expected values are the same on Linux and Windows builds.
  const std::string zip = "https://h/r/a.zip";
  // The two tags lie on either side of the length limit: "1." plus 28 digits is 30 characters and
  // is kept, while 31 is refused rather than cut.
  const std::string tag31(31, '1'), tag30 = "1." + std::string(28, '2');
  // Three rules run through the table. A name counts as a key only when it stands as a key, not
  // inside a value or an escaped text. An address needs at least 5 characters, so ".zip" is
  // skipped and "a.zip" kept, and 1020 + 4 = 1024 is too long. A digest belongs to the object that
  // directly holds the address: one in a nested "uploader" or in another asset is ignored, and an
  // object that never closes yields its address but no digest. Upper-case hex comes back in lower
  // case.
  const row rows[] = {
      {"leading v skipped", R"({"tag_name": "v2.0.1"})", 0, "2.0.1", "", ""},
      {"capital V skipped", R"({"tag_name":"V1.10"})", 0, "1.10", "", ""},
      {"30 characters kept", "{\"tag_name\": \"" + tag30 + "\"}", 0, tag30, "", ""},
      {"31 characters ignored", "{\"tag_name\": \"" + tag31 + "\"}", 1, "", "", ""},
      {"only a v", R"({"tag_name": "v"})", 1, "", "", ""},
      {"empty tag", R"({"tag_name": ""})", 1, "", "", ""},
      {"no tag", R"({"name": "1.9"})", 1, "", "", ""},
      {"empty document", "", 1, "", "", ""},
      {"key at the very end", R"({"tag_name")", 1, "", "", ""},
      {"value never closed", R"({"tag_name": "v2.0.1)", 1, "", "", ""},
      {"text asset before a .ZIP asset",
       R"({"tag_name":"2.0","assets":[{"browser_download_url":"https://h/notes.txt"},)"
       R"({"browser_download_url":"https://h/Build.ZIP"}]})",
       0, "2.0", "https://h/Build.ZIP", ""},
      {"address of 4 characters skipped", R"({"tag_name":"2.0","a":[{"browser_download_url":".zip"}]})", 0, "2.0", "",
       ""},
      {"address of 5 characters kept", R"({"tag_name":"2.0","a":[{"browser_download_url":"a.zip"}]})", 0, "2.0",
       "a.zip", ""},
      {"address of 1024 characters skipped",
       "{\"tag_name\":\"2.0\",\"a\":[{\"browser_download_url\":\"" + std::string(1020, 'x') + ".zip\"}]}", 0, "2.0", "",
       ""},
      {"address key without a value", R"({"tag_name":"2.0","a":[{"browser_download_url")", 0, "2.0", "", ""},
      {"address never closed", R"({"tag_name":"2.0","a":[{"browser_download_url":"https://h/a.zip)", 0, "2.0", "", ""},
      {"digest after the address",
       "{\"tag_name\":\"2.0\",\"assets\":[{\"browser_download_url\":\"" + zip + "\"," + digest(hex_a) + "}]}", 0, "2.0",
       zip, hex_a},
      {"digest before the address, upper-case hex",
       "{\"tag_name\":\"2.0\",\"assets\":[{" +
           digest("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA") + ",\"browser_download_url\":\"" +
           zip + "\"}]}",
       0, "2.0", zip, hex_a},
      {"digest of another asset only",
       "{\"tag_name\":\"2.0\",\"assets\":[{\"browser_download_url\":\"https://h/n.txt\"," + digest(hex_b) +
           "},{\"browser_download_url\":\"" + zip + "\"}]}",
       0, "2.0", zip, ""},
      {"each asset its own digest",
       "{\"tag_name\":\"2.0\",\"assets\":[{\"browser_download_url\":\"https://h/n.txt\"," + digest(hex_b) +
           "},{\"browser_download_url\":\"" + zip + "\"," + digest(hex_a) + "}]}",
       0, "2.0", zip, hex_a},
      {"digest null", "{\"tag_name\":\"2.0\",\"assets\":[{\"browser_download_url\":\"" + zip + "\",\"digest\":null}]}",
       0, "2.0", zip, ""},
      {"digest of 63 digits",
       "{\"tag_name\":\"2.0\",\"assets\":[{\"browser_download_url\":\"" + zip + "\"," + digest(hex_a.substr(1)) + "}]}",
       0, "2.0", zip, ""},
      {"digest with a non-hex digit",
       "{\"tag_name\":\"2.0\",\"assets\":[{\"browser_download_url\":\"" + zip + "\"," + digest(hex_a.substr(1) + "g") +
           "}]}",
       0, "2.0", zip, ""},
      {"another algorithm",
       "{\"tag_name\":\"2.0\",\"assets\":[{\"browser_download_url\":\"" + zip + "\",\"digest\":\"sha512:" + hex_a +
           "\"}]}",
       0, "2.0", zip, ""},
      {"digest of a nested object is not the asset's",
       "{\"tag_name\":\"2.0\",\"assets\":[{\"uploader\":{" + digest(hex_b) + "},\"browser_download_url\":\"" + zip +
           "\"}]}",
       0, "2.0", zip, ""},
      {"nested digest before the asset's",
       "{\"tag_name\":\"2.0\",\"assets\":[{\"uploader\":{" + digest(hex_b) + "},\"browser_download_url\":\"" + zip +
           "\"," + digest(hex_a) + "}]}",
       0, "2.0", zip, hex_a},
      {"braces and a \"digest\" text inside values",
       "{\"tag_name\":\"2.0\",\"assets\":[{\"label\":\"}{ \\\"x\",\"name\":\"digest\",\"browser_download_url\":\"" +
           zip + "\",\"note\":\"}\"," + digest(hex_a) + "}]}",
       0, "2.0", zip, hex_a},
      {"asset object never closed",
       "{\"tag_name\":\"2.0\",\"assets\":[{\"browser_download_url\":\"" + zip + "\"," + digest(hex_a), 0, "2.0", zip,
       ""},
      {"digest key at the end",
       "{\"tag_name\":\"2.0\",\"assets\":[{\"browser_download_url\":\"" + zip + "\",\"digest\"}", 0, "2.0", zip, ""},
      {"digest value cut short",
       "{\"tag_name\":\"2.0\",\"assets\":[{\"browser_download_url\":\"" + zip + "\",\"digest\":\"sha256:abc}]}", 0,
       "2.0", zip, ""},
      {"a value naming the tag key is no key", R"({"name":"tag_name","tag_name":"v2.0"})", 0, "2.0", "", ""},
      {"the tag key inside a text with escaped quotes", R"({"body":"see \"tag_name\": \"9.9\"","tag_name" : "v2.0"})",
       0, "2.0", "", ""},
      {"a tag that is not a text", R"({"tag_name":null,"name":"v3.0"})", 1, "", "", ""},
      {"a label naming the address key hides nothing",
       "{\"tag_name\":\"2.0\",\"assets\":[{\"label\":\"browser_download_url\",\"browser_download_url\":\"" + zip +
           "\"," + digest(hex_a) + "}]}",
       0, "2.0", zip, hex_a},
      {"an address that is not a text, then the asset's",
       "{\"tag_name\":\"2.0\",\"assets\":[{\"browser_download_url\":null,\"x\":\"a.zip\"},{\"browser_download_url\":"
       "\"" +
           zip + "\"}]}",
       0, "2.0", zip, ""},
      {"deeply nested", "{\"tag_name\":\"2.0\"," + std::string(5000, '{') + "\"browser_download_url\":\"" + zip + "\"",
       0, "2.0", zip, ""},
  };
  for (const row& r : rows) {
    release_info info;
    // The old value must be gone even when parsing fails: the rows with result 1 expect an empty
    // version, not "stale".
    info.version = "stale";
    // The checks do not stop the loop, so one run reports each failing row by its what text.
    EXPECT_EQ(parse_release(r.doc, info), r.result) << r.what;
    EXPECT_EQ(info.version, r.version) << r.what;
    EXPECT_EQ(info.zip_url, r.url) << r.what;
    EXPECT_EQ(info.sha256, r.sha256) << r.what;
  }
}

// Each build takes the ZIP asset named for its own system, the only ZIP of a release when that
// names no other system, and nothing otherwise; the digest comes from the asset it takes.
TEST(ReleaseDocument, EachSystemTakesItsOwnZip) {
  const std::string win = "https://h/d/VantorrCorvaneArcadeRE-1.9.1-windows-x64.zip";
  const std::string lin = "https://h/d/VantorrCorvaneArcadeRE-1.9.1-linux-x86_64.zip";
  // Each system's asset has its own digest, so a right address paired with the other asset's
  // digest is caught.
  const std::string hex_w(64, 'e'), hex_l(64, 'c');
  // An empty hex leaves the digest member out altogether instead of writing an empty one.
  auto asset = [](const std::string& url, const std::string& hex) {
    return "{\"browser_download_url\":\"" + url + "\"" + (hex.empty() ? "" : "," + digest(hex)) + "}";
  };
  // The version is the same in each document, so parsing succeeds even in rows where no ZIP fits.
  auto doc = [](const std::vector<std::string>& assets) {
    std::string d = "{\"tag_name\":\"1.9.1\",\"assets\":[";
    for (std::size_t i = 0; i < assets.size(); ++i) d += (i ? "," : "") + assets[i];
    return d + "]}";
  };
  struct row {
    const char* what;
    std::string doc;
    std::string linux_url, linux_sha, windows_url, windows_sha;
  };
  // A ZIP that names no system is taken only when it stands alone: beside the Linux ZIP,
  // "source.zip" is not offered to Windows. The system word must stand by itself in the file name,
  // so "game-linuxish.zip" counts as naming none, and so does "linux/game.zip", where the word is
  // in the folder. With a Windows ZIP next to either, Linux gets nothing. Other asset types do not
  // count as ZIPs, so "linux-notes.txt" neither wins nor spoils the choice.
  const row rows[] = {
      {"one ZIP naming no system", doc({asset("https://h/Build.ZIP", hex_a)}), "https://h/Build.ZIP", hex_a,
       "https://h/Build.ZIP", hex_a},
      {"one ZIP for Linux", doc({asset(lin, hex_l)}), lin, hex_l, "", ""},
      {"one ZIP for Windows", doc({asset(win, hex_w)}), "", "", win, hex_w},
      {"Windows, then Linux", doc({asset(win, hex_w), asset(lin, hex_l)}), lin, hex_l, win, hex_w},
      {"Linux, then Windows", doc({asset(lin, hex_l), asset(win, hex_w)}), lin, hex_l, win, hex_w},
      {"a text asset first", doc({asset("https://h/linux-notes.txt", hex_b), asset(win, hex_w), asset(lin, hex_l)}), lin,
       hex_l, win, hex_w},
      {"two ZIPs naming no system", doc({asset("https://h/a.zip", hex_a), asset("https://h/b.zip", hex_b)}), "", "", "",
       ""},
      {"Linux and a source ZIP", doc({asset("https://h/source.zip", hex_b), asset(lin, hex_l)}), lin, hex_l, "", ""},
      {"the word in upper case", doc({asset("https://h/Game-WINDOWS.zip", hex_w), asset(lin, hex_l)}), lin, hex_l,
       "https://h/Game-WINDOWS.zip", hex_w},
      {"the word inside another word", doc({asset("https://h/game-linuxish.zip", hex_a), asset(win, hex_w)}), "", "",
       win, hex_w},
      {"only the file name counts", doc({asset("https://h/linux/game.zip", hex_a), asset(win, hex_w)}), "", "", win,
       hex_w},
      {"two Linux ZIPs: the first", doc({asset(lin, hex_l), asset("https://h/linux.zip", hex_a)}), lin, hex_l, "", ""},
      {"no ZIP at all", doc({asset("https://h/linux.tar.gz", hex_a)}), "", "", "", ""},
  };
  // parse_release chooses for the system it is built for, so one run checks only one pair of
  // columns.
  const bool on_windows = this_release_system == release_system::windows_x64;
  for (const row& r : rows) {
    release_info info;
    // Finding no fitting ZIP still gives 0, with the address and digest left empty.
    EXPECT_EQ(parse_release(r.doc, info), 0) << r.what;
    EXPECT_EQ(info.zip_url, on_windows ? r.windows_url : r.linux_url) << r.what;
    EXPECT_EQ(info.sha256, on_windows ? r.windows_sha : r.linux_sha) << r.what;
  }
}

// The choice itself for both systems, whichever this build is.
TEST(ReleaseDocument, ZipChoicePerSystem) {
  // Each address carries the other system's word after the ? or #. A search over the whole address
  // would see both words, so this pins the choice to the file name.
  const std::string win = "https://h/VantorrCorvaneArcadeRE-2.0-windows-x64.zip?x=linux";
  const std::string lin = "https://h/VantorrCorvaneArcadeRE-2.0-linux-x86_64.zip#windows";
  const std::string plain = "https://h/Game.zip";
  struct row {
    const char* what;
    // The views point into win, lin and plain above, which must outlive the table.
    std::vector<std::string_view> zips;
    // Positions within zips, counted from 0, or no_asset when nothing fits. For {win, lin}, Linux
    // expects 1 and Windows 0.
    std::size_t on_linux, on_windows;
  };
  const row rows[] = {
      {"none", {}, no_asset, no_asset},
      {"one naming none", {plain}, 0, 0},
      {"one for Windows", {win}, no_asset, 0},
      {"one for Linux", {lin}, 0, no_asset},
      {"Windows, Linux", {win, lin}, 1, 0},
      {"Linux, Windows", {lin, win}, 0, 1},
      {"plain, Windows", {plain, win}, no_asset, 1},
      {"plain, plain", {plain, plain}, no_asset, no_asset},
  };
  for (const row& r : rows) {
    EXPECT_EQ(choose_zip_asset(r.zips, release_system::linux_x86_64), r.on_linux) << r.what;
    EXPECT_EQ(choose_zip_asset(r.zips, release_system::windows_x64), r.on_windows) << r.what;
  }
  // The name is what lies between the last slash and the ? or #; an address without a slash is
  // taken whole.
  EXPECT_EQ(asset_file_name(win), "VantorrCorvaneArcadeRE-2.0-windows-x64.zip");
  EXPECT_EQ(asset_file_name(lin), "VantorrCorvaneArcadeRE-2.0-linux-x86_64.zip");
  EXPECT_EQ(asset_file_name("Game.zip"), "Game.zip");
}

TEST(ReleaseDocument, HostileDocumentsStayInBounds) {
  // Views without a terminator right after them: a search that runs past the end reads the
  // guard bytes that follow and finds a closing quote there.
  const std::string guard = "\"}]}\"sha256:" + hex_a + "\"}";
  // cut is the document as the parser may see it; version and url are what can still be read from
  // it. The digest is expected empty in each row.
  struct row {
    std::string cut, version, url;
  };
  const std::string zip = "https://h/a.zip";
  // The cuts fall inside the tag, the address and the digest in turn. In the third row all 64
  // digits are there and only the closing quote is missing: reading one character too far would
  // find the guard's quote and accept hex_a. The last row ends in a backslash, so a reader that
  // skips the escaped character without checking the length would step over the end.
  const row rows[] = {
      {"{\"tag_name\":\"v2.0", "", ""},
      {"{\"tag_name\":\"2.0\",\"assets\":[{\"browser_download_url\":\"https://h/a.zip", "2.0", ""},
      {"{\"tag_name\":\"2.0\",\"assets\":[{\"browser_download_url\":\"" + zip + "\",\"digest\":\"sha256:" + hex_a,
       "2.0", zip},
      {"{\"tag_name\":\"2.0\",\"assets\":[{\"browser_download_url\":\"" + zip + "\",\"digest\":\"sha256:" + hex_a +
           "\\",
       "2.0", zip},
  };
  for (const row& r : rows) {
    // Joined in one buffer so that the guard follows the cut directly in memory; the view below
    // covers only the cut part and needs this string alive.
    const std::string backing = r.cut + guard;
    release_info info;
    // The result is not compared here because it differs by row: the first cut leaves no version,
    // the others do.
    parse_release(std::string_view(backing.data(), r.cut.size()), info);
    EXPECT_EQ(info.version, r.version) << r.cut;
    EXPECT_EQ(info.zip_url, r.url) << r.cut;
    EXPECT_TRUE(info.sha256.empty()) << r.cut;
  }
  // Large junk: only quotes, only braces, a key repeated without values.
  std::string quotes(2 << 20, '"'), braces(2 << 20, '{'), keys;
  // Each copy is 22 characters, so this is 440,000 characters of the key with no colon after it.
  // None of them has a value, and the search has to pass over them to the end.
  for (int i = 0; i < 20000; ++i) keys += "\"browser_download_url\"";
  release_info info;
  // The two inputs hold no tag, so 1 is expected for both; the braces also show that about two
  // million open levels are survived.
  EXPECT_EQ(parse_release(quotes, info), 1);
  EXPECT_EQ(parse_release(braces, info), 1);
  // The tag comes first and is complete, so the version counts although the rest is malformed and
  // the outer object never closes.
  EXPECT_EQ(parse_release("{\"tag_name\":\"2.0\"," + keys, info), 0);
  EXPECT_EQ(info.zip_url, "");
}

TEST(WebAddress, HttpsHostAndPathLimits) {
  struct row {
    std::string url;
    bool ok;
    std::string host, path;
  };
  const row rows[] = {
      {"https://api.github.com/repos/a/b/releases/latest", true, "api.github.com", "/repos/a/b/releases/latest"},
      {"https://127.0.0.1:8443/x", true, "127.0.0.1:8443", "/x"},
      {"HTTPS://h/", true, "h", "/"},
      {"http://h/x", false, "", ""},
      {"ftp://h/x", false, "", ""},
      {"file:///etc/passwd", false, "", ""},
      {"https:/h/x", false, "", ""},
      {"xhttps://h/x", false, "", ""},
      {"https://h", false, "", ""},
      {"https:///x", false, "", ""},
      {"https://h/a b", false, "", ""},
      {"https://h/a\nb", false, "", ""},
      {"https://" + std::string(255, 'h') + "/x", true, std::string(255, 'h'), "/x"},
      {"https://" + std::string(256, 'h') + "/x", false, "", ""},
      {"https://h/" + std::string(2046, 'p'), true, "h", "/" + std::string(2046, 'p')},
      {"https://h/" + std::string(2047, 'p'), false, "", ""},
  };
  for (const row& r : rows) {
    // Both start with old text, so a refused address must clear them, not just return false.
    std::string host = "stale", path = "stale";
    // The message shows only the first 40 characters, which keeps the 2000-character addresses out
    // of the output.
    EXPECT_EQ(web_split_address(r.url.c_str(), host, path), r.ok) << r.url.substr(0, 40);
    EXPECT_EQ(host, r.host) << r.url.substr(0, 40);
    EXPECT_EQ(path, r.path) << r.url.substr(0, 40);
  }
  std::string host, path;
  // A null address is refused like a malformed one, so a caller need not test for it first.
  EXPECT_FALSE(web_split_address(nullptr, host, path));
}

// Each system takes only its own executable from an archive: a Linux build never a ".exe", a
// Windows build never the Linux program, whatever the case or folder.
TEST(UpdateArchive, ExecutableNamesPerSystemAndDigest) {
  struct row {
    const char* name;
    bool on_linux, on_windows;
  };
  // The last part of the path decides. Linux accepts one exact spelling, case included; Windows
  // accepts two names in any case. The whole part must match, so a leading x fails, and a name
  // ending in a slash is a folder and never an executable. The headless program is refused on both
  // systems, although it belongs to the same game.
  const row rows[] = {
      {"VantorrCorvaneArcadeRE", true, false},
      {"VantorrCorvaneArcadeRE-1.9-linux-x86_64/VantorrCorvaneArcadeRE", true, false},
      {"a/b/c/VantorrCorvaneArcadeRE", true, false},
      {"a/b/c/vantorrcorvanearcadere", false, false},
      {"xVantorrCorvaneArcadeRE", false, false},
      {"VantorrCorvaneArcadeRE.exe", false, true},
      {"VantorrCorvaneArcadeRE-1.9-windows-x64/VantorrCorvaneArcadeRE.exe", false, true},
      {"build/VANTORRCORVANEARCADERE.EXE", false, true},
      {"CorvaneTrilogy.exe", false, true},
      {"bin/CORVANETRILOGY.EXE", false, true},
      {"corvane-headless", false, false},
      {"corvane-headless.exe", false, false},
      {"VantorrCorvaneArcadeRE.txt", false, false},
      {"VantorrCorvaneArcadeRE/", false, false},
      {"VantorrCorvaneArcadeRE.exe/", false, false},
      {"CorvaneTrilogy", false, false},
      {"readme.txt", false, false},
      {"", false, false},
  };
  for (const row& r : rows) {
    EXPECT_EQ(is_system_executable_name(r.name, release_system::linux_x86_64), r.on_linux) << r.name;
    EXPECT_EQ(is_system_executable_name(r.name, release_system::windows_x64), r.on_windows) << r.name;
    // The form without a system argument must agree with the column of the system this test is
    // built for.
    EXPECT_EQ(is_executable_name(r.name), this_release_system == release_system::windows_x64 ? r.on_windows : r.on_linux)
        << r.name;
  }
  // The known SHA-256 results for a three-byte text and for no input at all. The output is
  // lower-case hex, the same form parse_release gives its digests, so the two can be compared as
  // text.
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
