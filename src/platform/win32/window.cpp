// A program window over Win32: the "CorvaneWin" class and its window procedure, sizing by DPI,
// borderless full screen, foreground, cursor confinement, and the message pump. The window
// procedure keeps the window record up to date at once and queues what each message means; the
// pump hands the queue to the window's owner after every message it dispatches, so the owner
// sees the same events in the same order as on the other window systems.
#include <windows.h>

#include <deque>

#include "base/log.h"
#include "platform/window_system.h"

namespace {

constexpr const char* class_name = "CorvaneWin";
constexpr DWORD window_style = WS_OVERLAPPEDWINDOW | WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;

struct pending {
  window_event event = window_event::none;
  key_press key;
};
// What the window procedure meant, waiting for the process's one message pump.
std::deque<pending> g_pending;
// Where WM_INPUT records go: the raw input state of the pump that is dispatching. Raw input is
// posted, so it only ever arrives through the pump.
raw_input_state* g_pump_raw = nullptr;

void post(window_event e) { g_pending.push_back(pending{e, {}}); }
void post_key(int code, bool alt) { g_pending.push_back(pending{window_event::none, key_press{code, alt}}); }

window_state* state_of(HWND window) {
  return reinterpret_cast<window_state*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

bool first_press(LPARAM lp) { return (lp & (1 << 30)) == 0; }

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lp);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  window_state* w = state_of(window);
  if (!w) return DefWindowProcA(window, message, wp, lp);
  switch (message) {
    case WM_MOVE: post(window_event::moved); return 0;
    case WM_SIZE:
      if (wp != SIZE_MINIMIZED) {
        w->client_w = LOWORD(lp);
        w->client_h = HIWORD(lp);
        w->dirty = true;
        post(window_event::resized);
      }
      return 0;
    case WM_ACTIVATE:
      w->active = LOWORD(wp) != WA_INACTIVE;
      post(w->active ? window_event::focus_gained : window_event::focus_lost);
      return 0;
    case WM_PAINT:
      ValidateRect(window, nullptr);
      w->dirty = true;
      post(window_event::exposed);
      return 0;
    case WM_CLOSE: post(window_event::close); return 0;  // the window stays until shutdown
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR:
      if (LOWORD(lp) == HTCLIENT && w->hide_cursor) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;
    case WM_INPUT:
      if (g_pump_raw) RawInput_HandleMessage(*g_pump_raw, wp, lp);
      break;  // the default processing frees the record
    case WM_KEYDOWN:
      if (first_press(lp)) post_key(static_cast<int>(wp & 0xFF), false);
      return 0;
    case WM_SYSKEYDOWN:
      if (wp == VK_RETURN && (lp & (1 << 29))) {
        if (first_press(lp)) post_key(VK_RETURN, true);
        return 0;
      }
      break;
    case WM_SYSCOMMAND:
      if ((wp & 0xFFF0) == SC_KEYMENU) return 0;  // Alt alone opens no menu
      break;
    case WM_DEVICECHANGE: post(window_event::devices_changed); break;
    case WM_DPICHANGED: {
      const RECT* r = reinterpret_cast<const RECT*>(lp);
      SetWindowPos(window, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_DESTROY: return 0;
    default: break;
  }
  return DefWindowProcA(window, message, wp, lp);
}

// Hands the queued events to the sink; events queued while it runs (a full-screen switch resizes
// the window) follow in order. True when one of them was the window's close.
bool deliver(const window_event_sink& sink) {
  bool close = false;
  while (!g_pending.empty()) {
    const pending p = g_pending.front();
    g_pending.pop_front();
    if (p.event == window_event::close) close = true;
    if (p.event != window_event::none) {
      if (sink.window) sink.window(p.event);
    } else if (sink.key) {
      sink.key(p.key);
    }
  }
  return close;
}

template <typename F>
F user32_function(const char* name) {
  HMODULE user32 = GetModuleHandleA("user32.dll");
  return user32 ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

void declare_dpi_awareness() {
  using set_context = BOOL(WINAPI*)(HANDLE);
  const auto set = user32_function<set_context>("SetProcessDpiAwarenessContext");
  if (set && set(reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4)))) return;  // per monitor, version 2
  SetProcessDPIAware();
}

int window_dpi(HWND window) {
  using get_dpi = UINT(WINAPI*)(HWND);
  const auto get = user32_function<get_dpi>("GetDpiForWindow");
  const UINT dpi = get ? get(window) : 0;
  return dpi > 0 ? static_cast<int>(dpi) : 96;
}

}  // namespace

bool create_main_window(window_state& w, const char* title) {
  RECT outer{0, 0, 1280, 720};
  AdjustWindowRectEx(&outer, window_style, FALSE, 0);
  w.window = CreateWindowExA(0, class_name, title, window_style, CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left,
                             outer.bottom - outer.top, nullptr, nullptr, GetModuleHandleA(nullptr), &w);
  if (!w.window) {
    LOG_ERROR_F("CreateWindowEx: error %lu", GetLastError());
    return false;
  }
  read_client_size(w);
  return true;
}

void size_main_window(window_state& w) {
  if (!w.window) return;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  int work_w = 0, work_h = 0;
  if (GetMonitorInfoA(MonitorFromWindow(w.window, MONITOR_DEFAULTTONEAREST), &monitor)) {
    work_w = monitor.rcWork.right - monitor.rcWork.left;
    work_h = monitor.rcWork.bottom - monitor.rcWork.top;
  }
  const client_size c = main_client_size(window_dpi(w.window), work_w, work_h);
  RECT outer{0, 0, c.w, c.h};
  AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrA(w.window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(w.window, GWL_EXSTYLE)));
  SetWindowPos(w.window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  read_client_size(w);
}

void toggle_fullscreen(window_state& w, bool show) {
  if (!w.window) return;
  const UINT shown = show ? SWP_SHOWWINDOW : 0;
  if (!w.fullscreen) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(w.window, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT r{};
    GetWindowRect(w.window, &r);
    w.saved_x = r.left;
    w.saved_y = r.top;
    w.saved_w = r.right - r.left;
    w.saved_h = r.bottom - r.top;
    w.saved_style = static_cast<unsigned long>(GetWindowLongPtrA(w.window, GWL_STYLE));
    w.saved_exstyle = static_cast<unsigned long>(GetWindowLongPtrA(w.window, GWL_EXSTYLE));
    SetWindowLongPtrA(w.window, GWL_STYLE, WS_POPUP | (show ? WS_VISIBLE : 0));
    SetWindowLongPtrA(w.window, GWL_EXSTYLE, WS_EX_APPWINDOW | WS_EX_TOPMOST);
    const RECT& m = monitor.rcMonitor;
    // One pixel taller than the monitor: not taken for exclusive full screen.
    SetWindowPos(w.window, HWND_TOPMOST, m.left, m.top, m.right - m.left, m.bottom - m.top + 1,
                 SWP_FRAMECHANGED | shown);
    w.fullscreen = true;
  } else {
    SetWindowLongPtrA(w.window, GWL_STYLE, static_cast<LONG_PTR>(w.saved_style));
    SetWindowLongPtrA(w.window, GWL_EXSTYLE, static_cast<LONG_PTR>(w.saved_exstyle));
    SetWindowPos(w.window, HWND_NOTOPMOST, w.saved_x, w.saved_y, w.saved_w, w.saved_h, SWP_FRAMECHANGED | shown);
    w.fullscreen = false;
  }
  read_client_size(w);
}

void force_foreground(const window_state& w) {
  if (!w.window) return;
  const HWND front = GetForegroundWindow();
  const DWORD mine = GetCurrentThreadId();
  const DWORD theirs = front ? GetWindowThreadProcessId(front, nullptr) : mine;
  // A thread may only take the foreground from another while their input is attached.
  const bool attach = theirs != mine && AttachThreadInput(mine, theirs, TRUE);
  SetForegroundWindow(w.window);
  SetFocus(w.window);
  if (attach) AttachThreadInput(mine, theirs, FALSE);
}

void update_mouse_clip(window_state& w, bool capture) {
  if (!w.window) return;
  const bool clip = capture && w.active;
  w.hide_cursor = w.fullscreen || clip;
  if (!clip) {
    ClipCursor(nullptr);
    return;
  }
  RECT r{};
  GetClientRect(w.window, &r);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  MapWindowPoints(w.window, nullptr, corners, 2);
  const RECT screen{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  ClipCursor(&screen);
}

void release_mouse_clip(window_state& w) {
  if (w.window) ClipCursor(nullptr);
}

bool read_client_size(window_state& w) {
  if (!w.window || IsIconic(w.window)) return false;
  RECT r{};
  if (!GetClientRect(w.window, &r)) return false;
  w.client_w = r.right - r.left;
  w.client_h = r.bottom - r.top;
  return true;
}

void show_main_window(const window_state& w) {
  if (!w.window) return;
  ShowWindow(w.window, SW_SHOW);
  UpdateWindow(w.window);
}

bool window_has_focus(const window_state& w) { return w.window && GetForegroundWindow() == w.window; }

void set_window_title(const window_state& w, const char* text) {
  if (w.window) SetWindowTextA(w.window, text);
}

void destroy_main_window(window_state& w) {
  if (w.window) DestroyWindow(w.window);
  w.window = nullptr;
  g_pending.clear();
}

// ---- the window system ----------------------------------------------------------------------

bool window_system_start(window_state& w) {
  declare_dpi_awareness();
  WNDCLASSEXA c{};
  c.cbSize = sizeof c;
  c.style = CS_OWNDC;
  c.lpfnWndProc = window_procedure;
  c.hInstance = GetModuleHandleA(nullptr);
  c.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
  c.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  c.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  c.lpszClassName = class_name;
  if (!RegisterClassExA(&c) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    LOG_ERROR_F("RegisterClassEx: error %lu", GetLastError());
    return false;
  }
  w.video = true;
  return true;
}

bool window_system_shows_windows() { return true; }

const char* window_system_name() { return "win32"; }

void window_system_stop(window_state& w) {
  if (w.video) UnregisterClassA(class_name, GetModuleHandleA(nullptr));
  w.video = false;
}

bool pump_window_events(window_state& w, raw_input_state& raw, const window_event_sink& sink) {
  (void)w;  // every window of the thread is pumped; the procedure knows each one's record
  raw_input_state* const outer = g_pump_raw;
  g_pump_raw = &raw;
  bool quit = deliver(sink);  // what arrived outside the pump (sent messages)
  MSG m;
  while (!quit && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      quit = true;
      break;
    }
    DispatchMessageA(&m);
    quit = deliver(sink) || quit;
  }
  g_pump_raw = outer;
  return quit;
}

bool show_message_box(const char* caption, const char* text) {
  return MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONWARNING) != 0;
}

void fine_timer_begin() { timeBeginPeriod(1); }
void fine_timer_end() { timeEndPeriod(1); }

// ---- out of the way and back ------------------------------------------------------------------

void hide_main_window(const window_state& w) {
  if (w.window) ShowWindow(w.window, SW_HIDE);
}

void minimise_main_window(const window_state& w) {
  if (w.window) ShowWindow(w.window, SW_MINIMIZE);
}

void restore_main_window(const window_state& w) {
  if (w.window) ShowWindow(w.window, SW_RESTORE);
}

bool window_is_minimised(const window_state& w) { return !w.window || IsIconic(w.window); }

// The window procedure answers WM_SETCURSOR with no cursor from now on; a cursor already over the
// client area goes at once.
void hide_cursor_over_window(window_state& w) {
  w.hide_cursor = true;
  if (!w.window) return;
  POINT screen{};
  if (!GetCursorPos(&screen) || WindowFromPoint(screen) != w.window) return;
  POINT p = screen;
  RECT r{};
  if (ScreenToClient(w.window, &p) && GetClientRect(w.window, &r) && PtInRect(&r, p)) SetCursor(nullptr);
}
