// The Win32 game window: its class, the first client size, the full-screen switch and back, and
// what the window procedure makes of its messages as the pump hands them on.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "platform/window_system.h"

// The shell's log shows its message boxes through the platform; nothing here logs one.
void plat_message_box(const char*, const char*) {}

namespace {

// The callbacks are plain functions, so what they receive is gathered in globals. These outlive a
// test and are emptied in set-up.
std::vector<window_event> g_events;
std::vector<key_press> g_keys;

void on_window(window_event e) { g_events.push_back(e); }
void on_key(const key_press& k) { g_keys.push_back(k); }

// The window is created but not shown; tests that need it visible for painting, placement or
// clipping show it themselves.
struct Win32Window : ::testing::Test {
  window_state w;
  raw_input_state raw;

  void SetUp() override {
    g_events.clear();
    g_keys.clear();
    ASSERT_TRUE(window_system_start(w));
    ASSERT_TRUE(create_main_window(w, "Corvane"));
  }
  void TearDown() override {
    destroy_main_window(w);
    window_system_stop(w);
  }
  bool pump() { return pump_window_events(w, raw, window_event_sink{on_window, on_key}); }
  // Sends a message straight to the window procedure, then pumps.
  bool send(UINT message, WPARAM wp, LPARAM lp) {
    // SendMessage runs the window procedure at once, outside the pump. Events raised there are
    // kept and handed to the callbacks by the pump that follows.
    SendMessageA(w.window, message, wp, lp);
    return pump();
  }
  bool saw(window_event e) const {
    for (window_event got : g_events)
      if (got == e) return true;
    return false;
  }
  RECT window_rect() const {
    RECT r{};
    GetWindowRect(w.window, &r);
    return r;
  }
};

TEST_F(Win32Window, OwnDeviceContextClassAndA1280By720ClientArea) {
  WNDCLASSEXA c{};
  c.cbSize = sizeof c;
  ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), "CorvaneWin", &c));
  // The window keeps one device context of its own for its whole life.
  EXPECT_TRUE(c.style & CS_OWNDC);
  char name[64] = {};
  GetClassNameA(w.window, name, sizeof name);
  EXPECT_STREQ(name, "CorvaneWin");
  EXPECT_FALSE(IsWindowVisible(w.window));  // shown only at the end of start-up
  // The outer size is the one for a 1280 x 720 client; a screen too low for it keeps the window
  // within its height.
  RECT client{}, outer{0, 0, 1280, 720};
  GetClientRect(w.window, &client);
  // Adds the frame for the window's current style, turning the wanted client area into an outer
  // size.
  AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrA(w.window, GWL_STYLE)), FALSE, 0);
  const RECT r = window_rect();
  EXPECT_EQ(r.right - r.left, outer.right - outer.left);
  EXPECT_EQ(client.right, 1280);
  // The height is checked only where the system allows a window that tall.
  if (GetSystemMetrics(SM_CYMAXTRACK) >= outer.bottom - outer.top) {
    EXPECT_EQ(client.bottom, 720);
  }
  // The stored size must follow the real client area, even where that was cut to fit.
  EXPECT_EQ(w.client_w, client.right);
  EXPECT_EQ(w.client_h, client.bottom);
}

TEST_F(Win32Window, SizedForTheMonitorsWorkAreaWithoutMoving) {
  MONITORINFO m{};
  m.cbSize = sizeof m;
  ASSERT_TRUE(GetMonitorInfoA(MonitorFromWindow(w.window, MONITOR_DEFAULTTONEAREST), &m));
  const RECT before = window_rect();
  size_main_window(w);
  // The expected size is worked out from the work area, which leaves out the taskbar, and not from
  // the full monitor.
  const client_size want = main_client_size(96, m.rcWork.right - m.rcWork.left, m.rcWork.bottom - m.rcWork.top);
  RECT client{};
  GetClientRect(w.window, &client);
  EXPECT_EQ(client.right, want.w);
  EXPECT_EQ(client.bottom, want.h);
  EXPECT_EQ(w.client_w, want.w);
  EXPECT_EQ(w.client_h, want.h);
  const RECT after = window_rect();
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
}

TEST_F(Win32Window, FullScreenAndBackRestoresThePlacementAndStyles) {
  show_main_window(w);
  // A placement unlike the one at creation, so that going back to a default would be noticed.
  SetWindowPos(w.window, nullptr, 40, 30, 700, 500, SWP_NOZORDER);
  pump();
  const RECT before = window_rect();
  // Read after the window is shown, since showing it changes the style bits.
  const LONG_PTR style = GetWindowLongPtrA(w.window, GWL_STYLE);
  const LONG_PTR exstyle = GetWindowLongPtrA(w.window, GWL_EXSTYLE);

  // The same call is made for both directions; which way it goes depends on the current mode, not
  // on the second argument.
  toggle_fullscreen(w, true);
  EXPECT_TRUE(w.fullscreen);
  MONITORINFO m{};
  m.cbSize = sizeof m;
  GetMonitorInfoA(MonitorFromWindow(w.window, MONITOR_DEFAULTTONEAREST), &m);
  const RECT full = window_rect();
  EXPECT_EQ(full.left, m.rcMonitor.left);
  EXPECT_EQ(full.top, m.rcMonitor.top);
  EXPECT_EQ(full.right, m.rcMonitor.right);
  EXPECT_EQ(full.bottom, m.rcMonitor.bottom + 1);  // one pixel taller than the monitor
  EXPECT_EQ(GetWindowLongPtrA(w.window, GWL_STYLE) & WS_CAPTION, 0);
  EXPECT_TRUE(GetWindowLongPtrA(w.window, GWL_STYLE) & WS_POPUP);
  EXPECT_TRUE(GetWindowLongPtrA(w.window, GWL_EXSTYLE) & WS_EX_TOPMOST);
  // Without a frame the client area is the whole window, so it includes the extra pixel row.
  EXPECT_EQ(w.client_w, m.rcMonitor.right - m.rcMonitor.left);
  EXPECT_EQ(w.client_h, m.rcMonitor.bottom - m.rcMonitor.top + 1);

  toggle_fullscreen(w, true);
  EXPECT_FALSE(w.fullscreen);
  const RECT after = window_rect();
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right, before.right);
  EXPECT_EQ(after.bottom, before.bottom);
  EXPECT_EQ(GetWindowLongPtrA(w.window, GWL_STYLE), style);
  EXPECT_EQ(GetWindowLongPtrA(w.window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  // The whole extended style is compared, so no other bit may be left changed.
  EXPECT_EQ(GetWindowLongPtrA(w.window, GWL_EXSTYLE), exstyle);
}

TEST_F(Win32Window, CloseAsksToQuitAndTheWindowStays) {
  // Clears out the events of start-up first.
  pump();
  EXPECT_TRUE(send(WM_CLOSE, 0, 0));  // sent outside the pump: the next pump hands it on
  EXPECT_TRUE(saw(window_event::close));
  // The default handling of WM_CLOSE would destroy the window; here the program decides.
  EXPECT_TRUE(IsWindow(w.window));
  EXPECT_FALSE(pump());  // and only once
  g_events.clear();
  // Posted this time, so the message is taken from the queue by the pump itself. Both ways must
  // give the same result.
  PostMessageA(w.window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(pump());
  EXPECT_TRUE(saw(window_event::close));
  EXPECT_TRUE(IsWindow(w.window));
}

TEST_F(Win32Window, KeyDownGivesFirstPressesOnlyAndAltEnterItsOwn) {
  pump();
  // In the lParam of a key message, bit 30 says the key was already down and bit 29 that Alt is
  // held.
  const LPARAM repeat = 1 << 30, alt = 1 << 29;
  PostMessageA(w.window, WM_KEYDOWN, VK_F1, 1);
  PostMessageA(w.window, WM_KEYDOWN, VK_F1, 1 | repeat);  // auto-repeat
  PostMessageA(w.window, WM_SYSKEYDOWN, VK_RETURN, 1 | alt);
  PostMessageA(w.window, WM_SYSKEYDOWN, VK_RETURN, 1 | alt | repeat);
  // F10 arrives as a system key even without Alt, which is why the message type alone is not
  // enough to recognise Alt+Enter.
  PostMessageA(w.window, WM_SYSKEYDOWN, VK_F10, 1);  // other system keys: no press
  PostMessageA(w.window, WM_KEYDOWN, VK_ESCAPE, 1);
  // Key presses do not make the pump return true; a close request does.
  EXPECT_FALSE(pump());
  // Six messages, three presses: both repeats and F10 are dropped.
  ASSERT_EQ(g_keys.size(), 3u);
  EXPECT_EQ(g_keys[0].code, VK_F1);
  EXPECT_FALSE(g_keys[0].alt);
  EXPECT_EQ(g_keys[1].code, VK_RETURN);
  EXPECT_TRUE(g_keys[1].alt);
  EXPECT_EQ(g_keys[2].code, VK_ESCAPE);
}

TEST_F(Win32Window, SizeActivationPaintAndDeviceChange) {
  pump();
  g_events.clear();
  // Cleared by hand, so the message has to set it again.
  w.dirty = false;
  // The window is not really resized: the new size is taken from the message, width in the low
  // word and height in the high word.
  send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480));
  EXPECT_EQ(w.client_w, 640);
  EXPECT_EQ(w.client_h, 480);
  EXPECT_TRUE(w.dirty);
  EXPECT_TRUE(saw(window_event::resized));

  g_events.clear();
  send(WM_SIZE, SIZE_MINIMIZED, 0);  // minimised: the size is kept
  EXPECT_EQ(w.client_w, 640);
  EXPECT_FALSE(saw(window_event::resized));

  // Set directly, so the change to false is seen whether or not the test window got the focus.
  w.active = true;
  send(WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_FALSE(w.active);
  EXPECT_TRUE(saw(window_event::focus_lost));
  send(WM_ACTIVATE, WA_CLICKACTIVE, 0);
  EXPECT_TRUE(w.active);
  EXPECT_TRUE(saw(window_event::focus_gained));

  // A hidden window gets no paint messages.
  show_main_window(w);
  pump();
  g_events.clear();
  w.dirty = false;
  InvalidateRect(w.window, nullptr, FALSE);  // paint: validated, and a frame is due
  pump();
  EXPECT_TRUE(w.dirty);
  EXPECT_TRUE(saw(window_event::exposed));
  RECT update{};
  // Nothing is left to paint. An area that stayed invalid would make Windows send WM_PAINT again
  // and again.
  EXPECT_FALSE(GetUpdateRect(w.window, &update, FALSE));

  g_events.clear();
  send(WM_DEVICECHANGE, 7, 0);
  EXPECT_TRUE(saw(window_event::devices_changed));
  EXPECT_EQ(send(WM_ERASEBKGND, 0, 0), false);
  // A nonzero answer tells Windows that the background is dealt with, so it does not fill it
  // before a frame is drawn.
  EXPECT_EQ(SendMessageA(w.window, WM_ERASEBKGND, 0, 0), 1);
}

TEST_F(Win32Window, NoCursorOverTheClientAreaWhenHidden) {
  SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
  w.hide_cursor = true;
  EXPECT_EQ(
      SendMessageA(w.window, WM_SETCURSOR, reinterpret_cast<WPARAM>(w.window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
      TRUE);
  EXPECT_EQ(GetCursor(), nullptr);
  // Over the frame the cursor stays the system's.
  SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
  SendMessageA(w.window, WM_SETCURSOR, reinterpret_cast<WPARAM>(w.window), MAKELPARAM(HTCAPTION, WM_MOUSEMOVE));
  EXPECT_NE(GetCursor(), nullptr);
  w.hide_cursor = false;  // shown again: the class's arrow
  // Starts with no cursor, so a cursor afterwards can only have been set by this message.
  SetCursor(nullptr);
  SendMessageA(w.window, WM_SETCURSOR, reinterpret_cast<WPARAM>(w.window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_NE(GetCursor(), nullptr);
}

TEST_F(Win32Window, CursorConfinedToTheClientAreaWhileCapturedAndActive) {
  show_main_window(w);
  SetWindowPos(w.window, nullptr, 100, 80, 500, 400, SWP_NOZORDER);  // well inside the screen
  pump();
  // Set by hand, so the test does not depend on the system putting the window in the foreground.
  w.active = true;
  update_mouse_clip(w, true);
  RECT clip{};
  GetClipCursor(&clip);
  POINT origin{0, 0};
  // The clip rectangle is in screen coordinates, so the client area's corner is converted before
  // comparing.
  ClientToScreen(w.window, &origin);
  EXPECT_EQ(clip.left, origin.x);
  EXPECT_EQ(clip.top, origin.y);
  EXPECT_EQ(clip.right - clip.left, w.client_w);
  EXPECT_EQ(clip.bottom - clip.top, w.client_h);
  EXPECT_TRUE(w.hide_cursor);

  // Capture is still asked for, but an inactive window must not hold the cursor, so both the
  // confinement and the hiding end.
  w.active = false;
  update_mouse_clip(w, true);
  GetClipCursor(&clip);
  EXPECT_EQ(clip.right - clip.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));  // released: the whole screen
  EXPECT_EQ(clip.bottom - clip.top, GetSystemMetrics(SM_CYVIRTUALSCREEN));
  EXPECT_FALSE(w.hide_cursor);

  w.fullscreen = true;  // full screen hides the cursor without confining it
  update_mouse_clip(w, false);
  EXPECT_TRUE(w.hide_cursor);
  w.fullscreen = false;
  // Ends the clipping before the window is destroyed, as the cursor clip belongs to the whole
  // desktop and not to the window.
  release_mouse_clip(w);
}

}  // namespace
