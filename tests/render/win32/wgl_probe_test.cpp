// Context version probing against a stand-in driver, and whole-word extension lookup.
#include "platform/win32/wgl_probe.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "log_capture.h"

namespace {

// The stand-in driver: grants some versions, can refuse to make some contexts current, and
// records what was asked of it. Contexts are numbered: version i of the list is i + 1, the
// bootstrap context is 100.
struct fake_driver {
  std::set<int> granted;      // versions as major * 10 + minor
  std::set<int> unbindable;   // contexts that cannot be made current
  std::vector<int> requests;  // versions asked for, in order
  std::vector<int> deleted;
  int current = 100;
} g_fake;

HGLRC handle(int id) { return reinterpret_cast<HGLRC>(static_cast<intptr_t>(id)); }
int id_of(HGLRC c) { return static_cast<int>(reinterpret_cast<intptr_t>(c)); }

HGLRC fake_create(HDC, int major, int minor) {
  const int v = major * 10 + minor;
  g_fake.requests.push_back(v);
  if (!g_fake.granted.count(v)) return nullptr;
  for (int i = 0; i < static_cast<int>(std::size(wgl_probe_versions)); ++i)
    if (wgl_probe_versions[i][0] * 10 + wgl_probe_versions[i][1] == v) return handle(i + 1);
  return nullptr;
}
BOOL fake_make_current(HDC, HGLRC c) {
  if (c && g_fake.unbindable.count(id_of(c))) return FALSE;
  g_fake.current = id_of(c);
  return TRUE;
}
BOOL fake_remove(HGLRC c) {
  g_fake.deleted.push_back(id_of(c));
  return TRUE;
}
constexpr wgl_calls fake_calls = {fake_create, fake_make_current, fake_remove};

struct WglProbe : ::testing::Test {
  log_capture log;
  void SetUp() override { log.open(); }
  void TearDown() override { log_close(); }
};

TEST_F(WglProbe, NewestGrantedVersionIsCurrentAfterExactlyTheRefusedRequests) {
  const std::vector<int> all = {46, 45, 44, 43, 42, 41, 40, 33};
  struct row {
    std::set<int> granted, unbindable;
    wgl_probe_outcome outcome;
    std::vector<int> requests;
    int probed;  // id of the context obtained, 0 for none
    std::vector<int> deleted;
    int current;
    const char* logged;  // "" for no line
  } rows[] = {
      {{46, 45, 33}, {}, wgl_probe_outcome::obtained, {46}, 1, {}, 1, "Requested an OpenGL 4.6 compatibility context"},
      {{33}, {}, wgl_probe_outcome::obtained, all, 8, {}, 8, "Requested an OpenGL 3.3 compatibility context"},
      {{41, 40},
       {},
       wgl_probe_outcome::obtained,
       {46, 45, 44, 43, 42, 41},
       6,
       {},
       6,
       "Requested an OpenGL 4.1 compatibility context"},
      {{}, {}, wgl_probe_outcome::none, all, 0, {}, 100, ""},
      {{32, 30, 21}, {}, wgl_probe_outcome::none, all, 0, {}, 100, ""},  // only versions never asked for
      // A granted context that cannot be made current is deleted and probing goes on.
      {{45, 33}, {2}, wgl_probe_outcome::obtained, all, 8, {2}, 8, "Requested an OpenGL 3.3 compatibility context"},
      // ... unless the bootstrap context cannot be made current again.
      {{45, 33}, {2, 100}, wgl_probe_outcome::lost_bootstrap, {46, 45}, 0, {2, 100}, 0, "[ERROR] wgl_probe.cpp"},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    const row& r = rows[i];
    SCOPED_TRACE("row " + std::to_string(i));
    g_fake = fake_driver{};
    g_fake.granted = r.granted;
    g_fake.unbindable = r.unbindable;
    const size_t mark = log.mark();
    HGLRC probed = handle(77);
    EXPECT_EQ(wgl_probe_context(fake_calls, reinterpret_cast<HDC>(1), handle(100), probed), r.outcome);
    EXPECT_EQ(g_fake.requests, r.requests);
    EXPECT_EQ(id_of(probed), r.probed);
    EXPECT_EQ(g_fake.deleted, r.deleted);
    if (r.outcome != wgl_probe_outcome::lost_bootstrap) {
      EXPECT_EQ(g_fake.current, r.current);
    }
    const std::string text = log.since(mark);
    if (*r.logged) {
      EXPECT_NE(text.find(r.logged), std::string::npos) << text;
      EXPECT_NE(text.find("CreateGLContext: "), std::string::npos) << text;
    } else {
      EXPECT_EQ(text, "");
    }
    if (r.outcome == wgl_probe_outcome::lost_bootstrap) {
      EXPECT_NE(text.find("Lost the bootstrap OpenGL context while probing versions"), std::string::npos) << text;
    }
  }
}

TEST(WglExtensions, WholeWordsOnly) {
  const char* list = "WGL_ARB_create_context_profile WGL_EXT_swap_control_tear WGL_ARB_pixel_format";
  struct row {
    const char* list;
    const char* name;
    bool found;
  } rows[] = {
      {list, "WGL_ARB_pixel_format", true},
      {list, "WGL_ARB_create_context_profile", true},
      {list, "WGL_ARB_create_context", false},  // only a longer name holds it
      {list, "WGL_EXT_swap_control", false},
      {list, "WGL_EXT_swap_control_tear", true},
      {"WGL_EXT_swap_control WGL_EXT_swap_control_tear", "WGL_EXT_swap_control", true},
      {"XWGL_EXT_swap_control", "WGL_EXT_swap_control", false},
      {"WGL_ARB_create_context_profile WGL_ARB_create_context", "WGL_ARB_create_context", true},
      {"", "WGL_ARB_create_context", false},
      {nullptr, "WGL_ARB_create_context", false},
      {list, "", false},
  };
  for (const row& r : rows)
    EXPECT_EQ(wgl_has_extension(r.list, r.name), r.found) << (r.list ? r.list : "(null)") << " / " << r.name;
}

}  // namespace
