// Key presses as from a keyboard, through the X server's test extension, for tests that drive a
// real program's window on the display.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct _XDisplay;

class x_keyboard {
 public:
  x_keyboard();  // opens the display named by DISPLAY
  ~x_keyboard();
  x_keyboard(const x_keyboard&) = delete;
  x_keyboard& operator=(const x_keyboard&) = delete;

  // False without a display or without the test extension's library.
  bool usable() const;
  // The window of process pid (its _NET_WM_PID), or 0.
  unsigned long window_of(pid_t pid);
  // A window whose title (WM_NAME) is title, or 0.
  unsigned long window_named(const std::string& title);
  // Gives the window the keyboard focus, then presses and releases each key (X key names such as
  // "Right" or "Return") in turn, each held over a few frames.
  void type(unsigned long window, const std::vector<std::string>& keys);

 private:
  void* xtst_ = nullptr;
  void* fake_key_ = nullptr;
  _XDisplay* display_ = nullptr;
};
