// The Win32 window out of the way and back: hidden while a game runs, minimised while the browser
// has the screen, restored to its placement, and the cursor gone over the client area.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "platform/window_system.h"

namespace {

// A real window is created for each test, hidden, minimised or restored through the platform
// calls, and then checked both through the Win32 API and through the program's own window state.
// Messages reach that state and this list when the pump runs, so tests pump after a change before
// they look. The list is global because the event callback is a plain function; set-up empties it.
std::vector<window_event> g_seen;
void on_window(window_event e) { g_seen.push_back(e); }

struct Win32WindowAway : ::testing::Test {
  window_state w;
  raw_input_state raw;

  void SetUp() override {
    g_seen.clear();
    ASSERT_TRUE(window_system_start(w));
    ASSERT_TRUE(create_main_window(w, "Corvane"));
    show_main_window(w);
    // A known place and size, so the rectangles compared later are not left to the system's
    // default placement.
    SetWindowPos(w.window, nullptr, 100, 80, 500, 400, SWP_NOZORDER);
    pump();
  }
  void TearDown() override {
    destroy_main_window(w);
    window_system_stop(w);
  }
  // These tests listen for window events alone, so no key callback is given.
  bool pump() { return pump_window_events(w, raw, window_event_sink{on_window, nullptr}); }
  bool saw(window_event e) const {
    for (window_event got : g_seen)
      if (got == e) return true;
    return false;
  }
  RECT window_rect() const {
    RECT r{};
    GetWindowRect(w.window, &r);
    return r;
  }
};

TEST_F(Win32WindowAway, HiddenAndShownAgain) {
  ASSERT_TRUE(IsWindowVisible(w.window));
  hide_main_window(w);
  EXPECT_FALSE(IsWindowVisible(w.window));
  EXPECT_FALSE(window_is_minimised(w));  // hidden is not minimised
  show_main_window(w);
  EXPECT_TRUE(IsWindowVisible(w.window));
}

TEST_F(Win32WindowAway, MinimisedKeepsTheSizeAndRestoreBringsThePlacementBack) {
  const RECT before = window_rect();
  const int client_w = w.client_w, client_h = w.client_h;
  ASSERT_GT(client_w, 0);
  EXPECT_FALSE(window_is_minimised(w));
  minimise_main_window(w);
  pump();
  EXPECT_TRUE(IsIconic(w.window));
  EXPECT_TRUE(window_is_minimised(w));
  // Reports that there is no usable size and leaves the stored one alone.
  EXPECT_FALSE(read_client_size(w));
  EXPECT_EQ(w.client_w, client_w);  // nothing drawn at an empty size
  EXPECT_EQ(w.client_h, client_h);

  // From here on, a resize event can come only from the restore.
  g_seen.clear();
  restore_main_window(w);
  pump();
  EXPECT_FALSE(IsIconic(w.window));
  EXPECT_FALSE(window_is_minimised(w));
  EXPECT_TRUE(IsWindowVisible(w.window));
  const RECT after = window_rect();
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right, before.right);
  EXPECT_EQ(after.bottom, before.bottom);
  EXPECT_TRUE(saw(window_event::resized));
  EXPECT_EQ(w.client_w, client_w);
  EXPECT_EQ(w.client_h, client_h);
}

TEST_F(Win32WindowAway, NoWindowCountsAsMinimisedAndTheCallsDoNothing) {
  // A state with no window behind it.
  window_state none;
  EXPECT_TRUE(window_is_minimised(none));
  hide_main_window(none);
  minimise_main_window(none);
  restore_main_window(none);
  hide_cursor_over_window(none);
  // The wish to hide the cursor is remembered even without a window.
  EXPECT_TRUE(none.hide_cursor);
  EXPECT_EQ(none.window, nullptr);
}

TEST_F(Win32WindowAway, CursorGoesOverTheClientAreaOnly) {
  const HCURSOR arrow = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  // WM_SETCURSOR carries the hit-test code in the low word and the mouse message in the high word.
  const LPARAM over_client = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
  const LPARAM over_caption = MAKELPARAM(HTCAPTION, WM_MOUSEMOVE);
  SetCursor(arrow);
  SendMessageA(w.window, WM_SETCURSOR, reinterpret_cast<WPARAM>(w.window), over_client);
  EXPECT_EQ(GetCursor(), arrow);  // the class cursor until the launcher asks otherwise
  hide_cursor_over_window(w);
  EXPECT_TRUE(w.hide_cursor);
  // Put back before each message, so that the result shows what this message did.
  SetCursor(arrow);
  // A true result stops further handling, which would otherwise set the class cursor again.
  EXPECT_TRUE(SendMessageA(w.window, WM_SETCURSOR, reinterpret_cast<WPARAM>(w.window), over_client));
  EXPECT_EQ(GetCursor(), nullptr);
  SetCursor(arrow);
  SendMessageA(w.window, WM_SETCURSOR, reinterpret_cast<WPARAM>(w.window), over_caption);
  EXPECT_NE(GetCursor(), nullptr);  // the frame keeps its cursors
}

}  // namespace
