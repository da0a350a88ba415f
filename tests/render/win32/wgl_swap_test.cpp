// Swap-mode choice against a stand-in wglSwapIntervalEXT: which intervals are tried, in which
// order, what is logged and which mode results.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "log_capture.h"
#include "platform/win32/wgl_probe.h"

namespace {

// Drives wgl_swap_mode() with a fake interval function, so that refusals no real driver could be
// made to give are repeatable. Each table row sets which intervals the fake accepts, and the fake
// records every attempt in order. The row then checks the returned mode, the attempts and the
// exact messages. The two globals link the row to the fake, which has no other way to receive
// data, so they are reset before each call.
std::set<int> g_accepted;
std::vector<int> g_tried;

BOOL WINAPI fake_swap_interval(int interval) {
  g_tried.push_back(interval);
  if (g_accepted.count(interval)) return TRUE;
  // The error code is set so that it can be recognised in the "error 1234" message.
  SetLastError(1234);
  return FALSE;
}

// The messages of the SetSwapMode lines, in order.
std::vector<std::string> swap_messages(const std::string& text) {
  // Text up to and including the prefix is cut, and lines without it are dropped. Comparing the
  // whole list later catches missing, extra and reordered messages.
  std::vector<std::string> out;
  std::istringstream in(text);
  const std::string from = "SetSwapMode: ";
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(from);
    if (at != std::string::npos) out.push_back(line.substr(at + from.size()));
  }
  return out;
}

constexpr const char* both = "WGL_ARB_pixel_format WGL_EXT_swap_control WGL_EXT_swap_control_tear";
constexpr const char* plain = "WGL_EXT_swap_control WGL_ARB_create_context";
const std::string adaptive = "Swap mode: adaptive vsync", vsync = "Swap mode: vsync",
                  free_running = "Swap mode: free-running (no vsync)",
                  no_adaptive = "Adaptive vsync unavailable; falling back to vsync",
                  no_vsync = "vsync could not be set; swaps stay free-running",
                  no_control = "WGL_EXT_swap_control not supported; swaps stay free-running",
                  no_interval = "Could not set the swap interval at all (error 1234)";

// In the row accepting only 0, a request for 2 tries -1, then 1, then 0, logs one message for each
// step and returns 0.
TEST(WglSwapMode, EachRefusedModeFallsBackToTheNext) {
  log_capture log;
  log.open();
  struct row {
    const char* extensions;
    bool has_function;
    std::set<int> accepted;
    int requested, obtained;
    std::vector<int> tried;
    std::vector<std::string> logged;
  } rows[] = {
      {both, true, {-1, 0, 1}, 2, 2, {-1}, {adaptive}},
      {plain, true, {-1, 0, 1}, 2, 1, {1}, {no_adaptive, vsync}},  // -1 is not tried without the tear extension
      {both, true, {0, 1}, 2, 1, {-1, 1}, {no_adaptive, vsync}},
      {both, true, {0}, 2, 0, {-1, 1, 0}, {no_adaptive, no_vsync, free_running}},
      {plain, true, {}, 1, 0, {1, 0}, {no_vsync, no_interval, free_running}},
      {both, true, {-1, 0, 1}, 1, 1, {1}, {vsync}},
      {both, true, {-1, 0, 1}, 0, 0, {0}, {free_running}},
      {plain, true, {}, 0, 0, {0}, {no_interval, free_running}},
      {both, true, {-1, 0, 1}, 7, 0, {0}, {free_running}},
      {both, true, {-1, 0, 1}, -1, 0, {0}, {free_running}},
      {"", true, {-1, 0, 1}, 2, 0, {}, {no_control}},
      {nullptr, true, {-1, 0, 1}, 1, 0, {}, {no_control}},
      {"WGL_EXT_swap_control_tear", true, {-1, 0, 1}, 2, 0, {}, {no_control}},
      {both, false, {-1, 0, 1}, 1, 0, {}, {no_control}},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    const row& r = rows[i];
    SCOPED_TRACE("row " + std::to_string(i));
    g_accepted = r.accepted;
    g_tried.clear();
    const size_t mark = log.mark();
    // A null function stands for a driver that lists the extension without supplying its entry
    // point.
    EXPECT_EQ(wgl_swap_mode(r.extensions, r.has_function ? fake_swap_interval : nullptr, r.requested), r.obtained);
    EXPECT_EQ(g_tried, r.tried);
    EXPECT_EQ(swap_messages(log.since(mark)), r.logged);
  }
  log_close();
}

}  // namespace
