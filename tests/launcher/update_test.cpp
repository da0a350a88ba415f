// The update check and the update button against a local HTTPS server: version publication,
// verified installs, every refusal leaving the executable as it was, time-outs and trust.
#include "launcher/update/update.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "base/log.h"
#include "base/sha256.h"
#include "launcher/update/install.h"
#include "launcher/update/update_archive.h"
#include "tls_test_server.h"
#include "update_test_util.h"

namespace fs = std::filesystem;

namespace {

// Unlike the usual 0644 or 0755, so a new file that merely got a default mode does not pass for
// one that kept the old mode.
constexpr mode_t exe_mode = 0751;
const std::string old_exe = "the running executable, version 1.9";

// Gives every test its own folder, certificates, log, executable and HTTPS server, with config
// pointing at that server. Tests change config, the environment and the canned answers in place; a
// fresh fixture per test keeps changes to its members from reaching the next one.
class Update : public ::testing::Test {
 protected:
  // A failed ASSERT here ends SetUp and makes GoogleTest skip the test body, but TearDown still
  // runs, possibly with server still null.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder is named after suite and test, for example Update_SilentServerTimesOut, and is
    // emptied first, so neither an earlier run nor a parallel test can leave files in it.
    dir = update_temp_dir(std::string(info->test_suite_name()) + "_" + info->name());
    // Each test makes its own certificates: test processes run in parallel.
    ASSERT_TRUE(make_certificate(dir / "trusted.pem", "corvane test", trusted));
    // No config names this certificate as its authority; it exists for the server that must be
    // refused.
    ASSERT_TRUE(make_certificate(dir / "stranger.pem", "corvane stranger", stranger));
    log_path = dir / "update.log";
    ASSERT_EQ(log_open(log_path.c_str()), 0);
    exe = dir / "VantorrCorvaneArcadeRE";
    reset_executable();
    server = std::make_unique<tls_test_server>(trusted);
    ASSERT_TRUE(server->listening());
    // The address contains the port, so it can only be built once the server is listening.
    config.release_url = server->url("/release");
    config.ca_file = trusted.cert_file;
    config.connect_timeout_ms = 3000;
    config.document_timeout_ms = 5000;
    config.download_timeout_ms = 5000;
    // The executables in the archives are a stand-in that tells the version it is told to.
    teller = read_whole_file(VERSION_TELLER);
    // The upper bound protects runnable(), which subtracts this size from an unsigned n; the
    // smallest n used in the tests is 100000, so the subtraction cannot wrap around.
    ASSERT_GT(teller.size(), 1000u);
    ASSERT_LT(teller.size(), 100000u);
    // Set in the environment of the test process, from which the started program takes its answer.
    // It matches the release 2.0.1 that most install tests publish.
    setenv("TELLER_SAYS", "VantorrCorvaneArcadeRE 2.0.1", 1);
  }
  // The server was built from trusted, so it is stopped before that certificate is freed.
  void TearDown() override {
    server.reset();
    log_close();
    free_certificate(trusted);
    free_certificate(stranger);
    unsetenv("TELLER_SAYS");
  }

  // The chmod is needed because a newly created file takes its mode from the umask and an
  // overwritten one keeps the mode it had. The ASSERT leaves only this helper, so a calling loop
  // goes on after a failure.
  void reset_executable() {
    write_whole_file(exe, old_exe);
    ASSERT_EQ(chmod(exe.c_str(), exe_mode), 0);
  }
  // Starts a fresh log so each case sees only its own lines.
  void restart_log() {
    log_close();
    ASSERT_EQ(log_open(log_path.c_str()), 0);
  }
  std::string log_text() const { return read_whole_file(log_path); }
  // The mask drops the file type bits: a regular file with st_mode 0100751 gives 0751. A missing
  // file gives 0, which never equals exe_mode.
  mode_t mode_of(const fs::path& p) const {
    struct stat s {};
    return stat(p.c_str(), &s) == 0 ? (s.st_mode & 07777) : 0;
  }
  // Compares bytes and mode and looks for a leftover .new file. It does not look at .old; tests
  // for which that matters check it themselves.
  void expect_executable_unchanged(const std::string& what) const {
    EXPECT_EQ(read_whole_file(exe), old_exe) << what;
    EXPECT_EQ(mode_of(exe), exe_mode) << what;
    EXPECT_FALSE(fs::exists(exe.string() + ".new")) << what;
  }
  // Publishes a release: a text asset, then the archive at /dl/Release.ZIP with digest_member
  // (the archive's true digest when "auto").
  void publish(const std::string& tag, const std::string& archive, std::string digest_member = "auto") {
    // Any other value goes into the document as written: "\"digest\": null" gives a null member,
    // and an empty string leaves the digest out.
    if (digest_member == "auto") digest_member = "\"digest\": \"sha256:" + sha256_hex(archive) + "\"";
    const std::string notes = "release notes";
    // The text asset is listed first and has its own valid digest, so an update that took the
    // first asset, or the first digest in the document, would fail. Tests call publish repeatedly
    // on one server and count on the later answers taking over.
    server->answer("/dl/notes.txt", {200, notes, "", false});
    server->answer("/dl/Release.ZIP", {200, archive, "", false});
    server->answer("/release", {200,
                                release_document(tag, {{"notes.txt", server->url("/dl/notes.txt"),
                                                        "\"digest\": \"sha256:" + sha256_hex(notes) + "\""},
                                                       {"Release.ZIP", server->url("/dl/Release.ZIP"), digest_member}}),
                                "", false});
  }
  // A program of n bytes that runs: the stand-in followed by filler.
  std::string runnable(std::size_t n, unsigned seed) const {
    // The result is exactly n bytes: with a teller of 20,000 bytes and n = 100001, 80,001 bytes of
    // filler follow. n must not be below teller.size().
    return teller + executable_bytes(n - teller.size(), seed);
  }
  // The default is one byte above 100,000, a size that is still refused as too small. The
  // executable is neither the first entry nor at the top level, so it has to be found by its file
  // name. Equal arguments give equal bytes, which lets a test compute the digest from a second
  // call.
  std::string good_archive(std::size_t exe_bytes = 100001) {
    return make_zip(dir, {{"README.txt", "read me", false},
                          {"build/VantorrCorvaneArcadeRE", runnable(exe_bytes, 1), false}});
  }

  test_certificate trusted, stranger;
  std::string teller;
  fs::path dir, log_path, exe;
  std::unique_ptr<tls_test_server> server;
  update_config config;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Runs the check directly on the test's thread, so its results can be read as soon as it returns.
// It returns 0 even when the tag is unusable.
TEST_F(Update, CheckPublishesOnlyNewerVersions) {
  struct row {
    std::string tag;
    std::string log_line;
    int available;
    std::string latest;
  };
  // Versions compare part by part as numbers: 1.10 is newer than 1.9 because 10 > 9, although it
  // sorts earlier as text, and 1.9.0 equals 1.9. The tag of 31 characters is one over the limit of
  // 30, so it counts as no answer instead of being cut short.
  const row rows[] = {
      {"v2.0.1", "update check: ok (latest 2.0.1, this 1.9)", 1, "2.0.1"},
      {"1.9", "update check: ok (latest 1.9, this 1.9)", 0, ""},
      {"1.9.0", "update check: ok (latest 1.9.0, this 1.9)", 0, ""},
      {"1.10", "update check: ok (latest 1.10, this 1.9)", 1, "1.10"},
      {"1.8.7", "update check: ok (latest 1.8.7, this 1.9)", 0, ""},
      {std::string(31, '2'), "update check: no answer (latest , this 1.9)", 0, ""},
  };
  for (const row& r : rows) {
    restart_log();
    publish(r.tag, good_archive());
    // A new state per row is required, since a version once published in a state stays there.
    update_state state;
    EXPECT_EQ(check_thread(state, config), 0);
    EXPECT_EQ(state.update_available.load(), r.available) << r.tag;
    EXPECT_EQ(std::string(state.latest_version), r.latest) << r.tag;
    EXPECT_TRUE(contains(log_text(), r.log_line)) << r.tag << "\n" << log_text();
  }
  // What the client sent: a plain GET with the program's user agent and the GitHub media type.
  const auto requests = server->requests();
  ASSERT_FALSE(requests.empty());
  // rfind with position 0 can match only at the very start, so this is a "starts with" test.
  EXPECT_EQ(requests[0].rfind("GET /release HTTP/1.1\r\n", 0), 0u) << requests[0];
  EXPECT_TRUE(contains(requests[0], "\r\nUser-Agent: VantorrCorvaneArcadeRE/1.9\r\n")) << requests[0];
  EXPECT_TRUE(contains(requests[0], "\r\nAccept: application/vnd.github+json\r\n")) << requests[0];
  // A later check never rewrites a published version.
  update_state state;
  // Both checks share one state: 3.0 is stored by the first, and the second leaves it although 4.0
  // is newer still.
  publish("3.0", good_archive());
  check_thread(state, config);
  publish("4.0", good_archive());
  check_thread(state, config);
  EXPECT_STREQ(state.latest_version, "3.0");
}

// An older release counts as up to date too, so there is no downgrade: for 1.8 the status still
// names the running version 1.9.
TEST_F(Update, UpToDateDownloadsNothing) {
  for (const char* tag : {"1.9", "v1.9.0", "1.8"}) {
    restart_log();
    publish(tag, good_archive());
    update_state state;
    EXPECT_EQ(update(state, config, exe.c_str()), 0);
    EXPECT_STREQ(state.status_text, "UP TO DATE - V1.9") << tag;
    // With its colon this text matches the line that announces a download but not the "update
    // check: " lines.
    EXPECT_FALSE(contains(log_text(), "update: ")) << tag;
    expect_executable_unchanged(tag);
  }
  // The space after /release makes the match exact; the archive and the notes were on offer, and
  // neither was asked for.
  for (const std::string& r : server->requests()) EXPECT_EQ(r.rfind("GET /release ", 0), 0u) << r;
}

TEST_F(Update, InstallsTheExecutableFromASubFolder) {
  const std::string archive = good_archive();
  // The document is made here, with the archive's true digest. Replacing the asset's answer by a
  // redirect afterwards leaves that digest valid for the bytes served at the second address.
  publish("v2.0.1", archive);
  // Release assets are served through a redirect to another https address.
  server->answer("/dl/Release.ZIP", {302, "", server->url("/cdn/release.zip"), false});
  server->answer("/cdn/release.zip", {200, archive, "", false});
  // This leftover must give way to the executable being replaced, as the comparison with old_exe
  // below shows.
  write_whole_file(exe.string() + ".old", "stale previous executable");
  // Under this umask a file created with mode 0751 would end up as 0700, so the mode has to be set
  // explicitly. The old umask is put back before any check.
  const mode_t mask = umask(0077);  // the new file keeps the old mode whatever the umask
  update_state state;
  const int result = update(state, config, exe.c_str());
  umask(mask);
  // 1 tells the caller that a new executable is in place and a restart is due; the refused and
  // up-to-date cases in these tests return 0.
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(state.status_text, "");
  EXPECT_EQ(read_whole_file(exe), runnable(100001, 1));
  EXPECT_EQ(mode_of(exe), exe_mode);
  EXPECT_EQ(read_whole_file(exe.string() + ".old"), old_exe);
  EXPECT_FALSE(fs::exists(exe.string() + ".new"));
  const std::string log = log_text();
  // The log names the address from the release document, not the one the redirect led to.
  EXPECT_TRUE(contains(log, "update: 2.0.1 from " + server->url("/dl/Release.ZIP") + "\n")) << log;
  EXPECT_TRUE(contains(log, "updated to 2.0.1, restarting\n")) << log;
  // These two lines check the order: announced, version confirmed, swapped. If the middle line is
  // missing, find returns npos, the largest value, and the second comparison fails.
  EXPECT_LT(log.find("update: 2.0.1 from"), log.find("the new executable tells version 2.0.1"));
  EXPECT_LT(log.find("the new executable tells version 2.0.1"), log.find("updated to 2.0.1"));
  EXPECT_FALSE(fs::exists(exe.string() + ".check"));

  // The next launcher start removes the previous executable.
  remove_old_executable(exe.c_str());
  EXPECT_FALSE(fs::exists(exe.string() + ".old"));
  EXPECT_EQ(read_whole_file(exe), runnable(100001, 1));
}

// A release for both systems: the Linux build downloads only its own archive and takes only its
// own executable from it; a release for Windows alone is refused before any download.
TEST_F(Update, TakesOnlyItsOwnSystemsDownload) {
  const std::string windows_zip = make_zip(dir, {{"VantorrCorvaneArcadeRE.exe", runnable(100001, 7), false}});
  // The seeds tell the candidates apart: 7 is the Windows file, listed first, and 8 the Linux one,
  // so comparing the installed bytes shows which was taken.
  const std::string linux_zip = make_zip(dir, {{"x/VantorrCorvaneArcadeRE.exe", runnable(100001, 7), false},
                                               {"x/VantorrCorvaneArcadeRE", runnable(100001, 8), false}});
  const std::string win_url = server->url("/dl/VantorrCorvaneArcadeRE-2.0.1-windows-x64.zip");
  const std::string lin_url = server->url("/dl/VantorrCorvaneArcadeRE-2.0.1-linux-x86_64.zip");
  server->answer("/dl/VantorrCorvaneArcadeRE-2.0.1-windows-x64.zip", {200, windows_zip, "", false});
  server->answer("/dl/VantorrCorvaneArcadeRE-2.0.1-linux-x86_64.zip", {200, linux_zip, "", false});
  // The asset names w.zip and l.zip say nothing about the system, so the choice has to rest on the
  // download address.
  const test_asset win{"w.zip", win_url, "\"digest\": \"sha256:" + sha256_hex(windows_zip) + "\""};
  const test_asset lin{"l.zip", lin_url, "\"digest\": \"sha256:" + sha256_hex(linux_zip) + "\""};

  server->answer("/release", {200, release_document("2.0.1", {win}), "", false});
  update_state state;
  EXPECT_EQ(update(state, config, exe.c_str()), 0);
  EXPECT_STREQ(state.status_text, "UPDATE CHECK FAILED");
  EXPECT_TRUE(contains(log_text(), "none of the release's 1 ZIP assets is for linux")) << log_text();
  expect_executable_unchanged("a Windows release");

  restart_log();
  // The Windows asset comes first, so taking the first ZIP would fail here.
  server->answer("/release", {200, release_document("2.0.1", {win, lin}), "", false});
  EXPECT_EQ(update(state, config, exe.c_str()), 1);
  EXPECT_EQ(read_whole_file(exe), runnable(100001, 8));
  EXPECT_TRUE(contains(log_text(), "update: 2.0.1 from " + lin_url + "\n")) << log_text();
  // The server keeps the request heads of both updates, so this also covers the release for
  // Windows alone.
  for (const std::string& r : server->requests()) EXPECT_FALSE(contains(r, "windows")) << r;
}

// Each row spoils one thing and expects the log to name it. The archives are altered before
// publish computes the "auto" digest, so they pass the digest check and must be stopped by a later
// one.
TEST_F(Update, UnverifiedOrUnusableDownloadsLeaveTheExecutable) {
  std::string claims_too_much = make_zip(dir, {{"VantorrCorvaneArcadeRE", executable_bytes(100001, 2), false}});
  // 300 << 20 is 314572800 bytes, above the row's limit of 268435456, so the claimed size alone is
  // enough for a refusal.
  set_first_member_size(claims_too_much, 300u << 20);
  // Three MiB of zeros deflate to a few KiB; the directory claims 150,000 bytes.
  std::string inflates_too_much = make_zip(dir, {{"bin/VantorrCorvaneArcadeRE", std::string(3u << 20, '\0'), false}});
  // The claim of 150,000 lies above the 100,000 minimum and below the row's limit of 1048576, so
  // it looks acceptable. Only counting the bytes while inflating reveals the real 3145728.
  set_first_member_size(inflates_too_much, 150000);
  // Stored, not deflated: a changed byte in deflated data could already break the inflating, while
  // in stored data only the CRC can notice it.
  std::string crc_damaged = make_zip(dir, {{"VantorrCorvaneArcadeRE", executable_bytes(100001, 3), true}});
  damage_first_member(crc_damaged, 5000);

  struct row {
    const char* what;
    std::string archive;
    std::string digest_member;  // "auto": the archive's true digest
    std::size_t max_download, max_executable;
    const char* status;
    std::string log_part;
  };
  const std::size_t big = 256u << 20;
  // The wrong-digest row builds good_archive() twice and relies on both having the same bytes. The
  // row of exactly 100,000 bytes marks the boundary: 100,001 is accepted elsewhere.
  const row rows[] = {
      {"no digest published", good_archive(), "", big, big, "UPDATE FAILED", "publishes no SHA-256 digest"},
      {"digest null", good_archive(), "\"digest\": null", big, big, "UPDATE FAILED", "publishes no SHA-256 digest"},
      {"wrong digest", good_archive(), "\"digest\": \"sha256:" + sha256_hex("something else") + "\"", big, big,
       "UPDATE FAILED", "SHA-256 of the download is " + sha256_hex(good_archive())},
      {"no executable in the archive", make_zip(dir, {{"README.txt", executable_bytes(200000, 4), false}}), "auto", big,
       big, "UPDATE FAILED", "holds no executable for linux"},
      {"only the Windows executable", make_zip(dir, {{"VantorrCorvaneArcadeRE.exe", runnable(200000, 4), false}}),
       "auto", big, big, "UPDATE FAILED", "holds no executable for linux"},
      {"an executable that does not run", make_zip(dir, {{"VantorrCorvaneArcadeRE", executable_bytes(200000, 4), false}}),
       "auto", big, big, "UPDATE FAILED", "is not version 2.0.1: it could not be started"},

      {"executable of exactly 100,000 bytes", good_archive(100000), "auto", big, big, "UPDATE FAILED",
       "has only 100000 bytes"},
      {"not a ZIP archive", executable_bytes(200000, 5), "auto", big, big, "UPDATE FAILED",
       "not a readable ZIP archive"},
      {"entry claiming more than the limit", claims_too_much, "auto", big, big, "UPDATE FAILED",
       "claims 314572800 bytes, more than the limit of 268435456"},
      {"entry inflating past the limit", inflates_too_much, "auto", big, 1u << 20, "UPDATE FAILED",
       "inflates to more than the limit of 1048576 bytes"},
      {"CRC mismatch", crc_damaged, "auto", big, big, "UPDATE FAILED", "CRC"},
      {"download larger than the limit", good_archive(), "auto", 50000, big, "DOWNLOAD FAILED",
       "the answer is larger than 50000 bytes"},
  };
  for (const row& r : rows) {
    restart_log();
    reset_executable();
    publish("2.0.1", r.archive, r.digest_member);
    // config outlives the row, so both limits are set each time; otherwise the 1 MiB or 50000-byte
    // limit would carry over into later rows.
    config.max_download_bytes = r.max_download;
    config.max_executable_bytes = r.max_executable;
    update_state state;
    EXPECT_EQ(update(state, config, exe.c_str()), 0) << r.what;
    EXPECT_STREQ(state.status_text, r.status) << r.what;
    const std::string log = log_text();
    // Requires that the download was announced, so each of these refusals comes after the release
    // document was accepted.
    EXPECT_TRUE(contains(log, "update: 2.0.1 from " + server->url("/dl/Release.ZIP"))) << r.what << "\n" << log;
    EXPECT_TRUE(contains(log, r.log_part)) << r.what << "\n" << log;
    EXPECT_FALSE(contains(log, "updated to")) << r.what;
    expect_executable_unchanged(r.what);
    // No .old file means that the running executable was never left moved aside.
    EXPECT_FALSE(fs::exists(exe.string() + ".old")) << r.what;
  }
}

// The executable in a verified archive must start and tell the released version before the
// swap: another version, or one that hangs past the wait, leaves the running one in place.
TEST_F(Update, TheNewExecutableMustTellTheReleasedVersion) {
  struct row {
    const char* what;
    const char* says;
    const char* hang;
    std::string log_part;
  };
  // The hanging program is set to tell the right version, so only the time limit can be the reason
  // for its refusal.
  const row rows[] = {
      {"another version", "VantorrCorvaneArcadeRE 1.8", nullptr,
       "is not version 2.0.1: it says 'VantorrCorvaneArcadeRE 1.8', not 'VantorrCorvaneArcadeRE 2.0.1'"},
      {"hangs", "VantorrCorvaneArcadeRE 2.0.1", "1", "is not version 2.0.1: it did not end in time"},
  };
  // Short enough for the hanging row to end within the 4 seconds allowed below, which also have to
  // cover the document and the download.
  config.version_timeout_ms = 1000;
  for (const row& r : rows) {
    restart_log();
    reset_executable();
    setenv("TELLER_SAYS", r.says, 1);
    if (r.hang) setenv("TELLER_HANG", r.hang, 1);
    publish("2.0.1", good_archive());
    update_state state;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(update(state, config, exe.c_str()), 0) << r.what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << r.what;
    // Removed right after the update, so the hang cannot reach a later row or another test in the
    // same process.
    unsetenv("TELLER_HANG");
    EXPECT_STREQ(state.status_text, "UPDATE FAILED") << r.what;
    EXPECT_TRUE(contains(log_text(), r.log_part)) << r.what << "\n" << log_text();
    EXPECT_FALSE(contains(log_text(), "updated to")) << r.what;
    expect_executable_unchanged(r.what);
    EXPECT_FALSE(fs::exists(exe.string() + ".old")) << r.what;
    EXPECT_FALSE(fs::exists(exe.string() + ".check")) << r.what;
  }
}

// The status tells how far the update came: "UPDATE CHECK FAILED" while reading the document or
// choosing an asset, "DOWNLOAD FAILED" once an address was chosen.
TEST_F(Update, ServerFailuresEndTheUpdateEarly) {
  struct row {
    const char* what;
    canned_answer release, download;
    const char* status;
    std::string log_part;
  };
  const std::string archive = good_archive();
  const std::string digest = "\"digest\": \"sha256:" + sha256_hex(archive) + "\"";
  const std::string doc = release_document("2.0.1", {{"Release.ZIP", server->url("/dl/Release.ZIP"), digest}});
  // The document itself arrives over HTTPS and only the address inside it is plain HTTP, so
  // checking the release address alone would not be enough.
  const std::string http_doc =
      release_document("2.0.1", {{"Release.zip", "http://127.0.0.1:" + std::to_string(server->port()) + "/x.zip", ""}});
  // Trailing spaces keep the JSON valid, so only its size, just over 1048576 bytes, can cause the
  // refusal.
  const std::string big_doc = doc + std::string(1u << 20, ' ');
  const row rows[] = {
      {"release document 404",
       {404, "{}", "", false},
       {200, archive, "", false},
       "UPDATE CHECK FAILED",
       "HTTP status 404"},
      {"release document over 1 MiB",
       {200, big_doc, "", false},
       {200, archive, "", false},
       "UPDATE CHECK FAILED",
       "the answer is larger than 1048576 bytes"},
      {"tag over 30 characters",
       {200, release_document(std::string(31, '3'), {{"Release.ZIP", server->url("/dl/Release.ZIP"), digest}}), "",
        false},
       {200, archive, "", false},
       "UPDATE CHECK FAILED",
       "no usable tag_name"},
      {"download 404", {200, doc, "", false}, {404, "missing", "", false}, "DOWNLOAD FAILED", "HTTP status 404"},
      {"no ZIP asset",
       {200, release_document("2.0.1", {{"notes.txt", server->url("/dl/notes.txt"), ""}}), "", false},
       {200, archive, "", false},
       "UPDATE CHECK FAILED",  // nothing was downloaded
       "the release has no ZIP asset"},
      {"download redirected to http",
       {200, doc, "", false},
       {302, "", "http://127.0.0.1:" + std::to_string(server->port()) + "/plain.zip", false},
       "DOWNLOAD FAILED",
       "download of " + server->url("/dl/Release.ZIP") + " failed"},
      {"download address over http",
       {200, http_doc, "", false},
       {200, archive, "", false},
       "DOWNLOAD FAILED",
       "refused address 'http://127.0.0.1"},
  };
  for (const row& r : rows) {
    restart_log();
    server->answer("/release", r.release);
    server->answer("/dl/Release.ZIP", r.download);
    // The counter runs for the server's whole life, so each row looks at the difference. The
    // redirect in the table leads back to this server's own port, where following it would show up
    // as a further connection.
    const int before = server->connections();
    update_state state;
    EXPECT_EQ(update(state, config, exe.c_str()), 0) << r.what;
    EXPECT_STREQ(state.status_text, r.status) << r.what;
    EXPECT_TRUE(contains(log_text(), r.log_part)) << r.what << "\n" << log_text();
    // Nothing beyond the document, the download and its one redirect is ever contacted.
    EXPECT_LE(server->connections() - before, 2) << r.what;
    expect_executable_unchanged(r.what);
  }
}

// Both entry points must give up by themselves when the request is read but never answered.
TEST_F(Update, SilentServerTimesOut) {
  server->answer("/release", {200, "", "", true});
  // Two waits of 300 ms stay far below the 3 seconds checked; with the fixture's 5000 ms a single
  // wait would exceed them.
  config.document_timeout_ms = 300;
  update_state state;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(update(state, config, exe.c_str()), 0);
  check_thread(state, config);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LT(elapsed, std::chrono::seconds(3));
  EXPECT_STREQ(state.status_text, "UPDATE CHECK FAILED");
  EXPECT_EQ(state.update_available.load(), 0);
  const std::string log = log_text();
  EXPECT_TRUE(contains(log, "timed out")) << log;
  EXPECT_TRUE(contains(log, "update check: no answer (latest , this 1.9)")) << log;
  expect_executable_unchanged("silent server");
}

// The impostor offers a complete release with a correct digest, so its certificate is the only
// thing wrong. Being local to the test, it is destroyed before TearDown frees stranger.
TEST_F(Update, UntrustedCertificateIsRefused) {
  tls_test_server impostor(stranger);
  ASSERT_TRUE(impostor.listening());
  const std::string archive = good_archive();
  impostor.answer("/release", {200,
                               release_document("2.0.1", {{"Release.ZIP", impostor.url("/dl/Release.ZIP"),
                                                           "\"digest\": \"sha256:" + sha256_hex(archive) + "\""}}),
                               "", false});
  impostor.answer("/dl/Release.ZIP", {200, archive, "", false});
  config.release_url = impostor.url("/release");
  update_state state;
  EXPECT_EQ(update(state, config, exe.c_str()), 0);
  check_thread(state, config);
  EXPECT_STREQ(state.status_text, "UPDATE CHECK FAILED");
  EXPECT_EQ(state.update_available.load(), 0);
  const std::string log = log_text();
  EXPECT_TRUE(contains(log, "certificate")) << log;
  EXPECT_TRUE(contains(log, "update check: no answer")) << log;
  EXPECT_GE(impostor.connections(), 1);  // it was reached, and refused
  // A connection without a request shows that the client left during the TLS handshake, before it
  // sent its GET.
  EXPECT_TRUE(impostor.requests().empty());
  expect_executable_unchanged("untrusted certificate");
}

// The address uses the port of a listening server with a valid release, so the count of 0
// connections shows that the scheme was refused before a socket was opened.
TEST_F(Update, PlainHttpIsRefusedWithoutConnecting) {
  publish("2.0.1", good_archive());
  config.release_url = "http://127.0.0.1:" + std::to_string(server->port()) + "/release";
  update_state state;
  EXPECT_EQ(update(state, config, exe.c_str()), 0);
  check_thread(state, config);
  EXPECT_STREQ(state.status_text, "UPDATE CHECK FAILED");
  EXPECT_EQ(server->connections(), 0);
  EXPECT_TRUE(contains(log_text(), "refused address 'http://127.0.0.1")) << log_text();
  EXPECT_TRUE(contains(log_text(), "update check: no answer")) << log_text();
}

// Takes the place of rename in install_executable and fails only when the source ends in ".new",
// setting errno as rename would. Other moves are real, so the old executable can be moved aside
// and back. The length check keeps size() - 4 from wrapping around on short names.
int refuse_new_file(const char* from, const char* to) {
  const std::string source = from;
  if (source.size() > 4 && source.compare(source.size() - 4, 4, ".new") == 0) {
    errno = EXDEV;
    return -1;
  }
  return std::rename(from, to);
}

// Calls the install step directly, without download or version check, so bytes that could not run
// will do. The old file is moved to .old, the move of the new one fails, and the old one must
// return to its name, leaving no .old.
TEST_F(Update, FailedSwapPutsTheOldExecutableBack) {
  const std::string fresh = executable_bytes(100001, 9);
  EXPECT_FALSE(install_executable(exe.c_str(), fresh, refuse_new_file));
  expect_executable_unchanged("rename of the new file refused");
  EXPECT_FALSE(fs::exists(exe.string() + ".old"));
  EXPECT_TRUE(contains(log_text(), "restoring the previous executable")) << log_text();
}

TEST_F(Update, ObstaclesBesideTheExecutableFailTheUpdate) {
  struct row {
    const char* what;
    std::string blocked;  // a non-empty folder that cannot be deleted stands here
    std::string log_part;
  };
  const row rows[] = {
      {"folder in place of the new file", exe.string() + ".new", "cannot delete " + exe.string() + ".new"},
      {"folder in place of the old file", exe.string() + ".old", "cannot move " + exe.string() + " to"},
  };
  for (const row& r : rows) {
    restart_log();
    reset_executable();
    // The inner folder makes the obstacle non-empty, so neither a plain delete nor a rename of a
    // file onto it can succeed.
    fs::create_directories(fs::path(r.blocked) / "inside");
    publish("2.0.1", good_archive());
    update_state state;
    EXPECT_EQ(update(state, config, exe.c_str()), 0) << r.what;
    EXPECT_STREQ(state.status_text, "UPDATE FAILED") << r.what;
    EXPECT_TRUE(contains(log_text(), r.log_part)) << r.what << "\n" << log_text();
    // Contents and mode are compared directly because expect_executable_unchanged also demands
    // that .new is absent, and in the first row the obstacle itself stands there.
    EXPECT_EQ(read_whole_file(exe), old_exe) << r.what;
    EXPECT_EQ(mode_of(exe), exe_mode) << r.what;
    // The update must not clear its way by deleting a folder and its contents.
    EXPECT_TRUE(fs::is_directory(fs::path(r.blocked) / "inside")) << r.what;
    // Removed before the next check, so that in the first row the obstacle is not taken for a
    // leftover; in the second row the check shows that the prepared new file was deleted.
    fs::remove_all(r.blocked);
    EXPECT_FALSE(fs::exists(exe.string() + ".new")) << r.what;
  }
}

}  // namespace
