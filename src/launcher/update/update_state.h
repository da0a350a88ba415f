// What the update check shares with the menu: the newer version found, published before its
// flag, and the status line under the buttons.
#pragma once

#include <atomic>

struct update_state {
  char latest_version[32] = {};          // without a leading "v"; valid once update_available is 1
  std::atomic<int> update_available{0};  // 0 -> 1 at most once per launcher run
  char status_text[96] = {};             // written on the launcher's thread only
};
