// Script loader and event application.
#include "machine/board/script.h"

#include <cstdio>
#include <cstring>

namespace {

// Adds the events of one line; false for a name without a table row.
bool parse_line(char* line, const script_name* names, size_t name_count, script_state& script) {
  // Cuts the caller's buffer in place, so the "bad script line" message shows the line without its
  // comment.
  if (char* hash = std::strchr(line, '#')) *hash = '\0';
  unsigned pass = 0;
  char name[32] = {};
  int a = 0, b = 0;
  // %i takes 0x numbers as hexadecimal and a leading 0 as octal, so 010 means 8. The width 31
  // leaves room for the terminator in name.
  const int fields = std::sscanf(line, "%u %31s %i %i", &pass, name, &a, &b);
  if (fields < 2) return true;
  // A poke needs both address and value; with fewer fields it is looked up in the table like other
  // names.
  if (fields == 4 && !std::strcmp(name, "poke")) {
    script.events.push_back({pass, event_poke, nullptr, 0, static_cast<uint8_t>(b), static_cast<uint32_t>(a)});
    return true;
  }
  bool known = false;
  // The loop goes on after a match, so a name with several rows adds one event for each. An
  // omitted value stays 0, which for a press event means release.
  for (size_t i = 0; i < name_count; ++i) {
    if (std::strcmp(names[i].name, name) != 0) continue;
    known = true;
    script.events.push_back({pass, names[i].kind, names[i].target, names[i].mask, static_cast<uint8_t>(a), 0});
  }
  return known;
}

}  // namespace

int load_script(const char* path, const script_name* names, size_t name_count, script_state& script, char* error,
                size_t error_size) {
  // Drops old events and rewinds the cursor. After a bad line, the events read before it remain in
  // script.
  script = script_state{};
  std::FILE* f = std::fopen(path, "r");
  if (!f) {
    std::snprintf(error, error_size, "cannot open script %s", path);
    return 1;
  }
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    if (!parse_line(line, names, name_count, script)) {
      std::snprintf(error, error_size, "bad script line: %s", line);
      std::fclose(f);
      return 1;
    }
  }
  std::fclose(f);
  return 0;
}

void apply_script(script_state& script, uint32_t p, const script_actions& actions) {
  // Stops at the first event that is not due, so file order outranks pass numbers: with passes 5
  // and 3 in that order, nothing happens at pass 3 and both apply at pass 5.
  while (script.cursor < script.events.size()) {
    const script_event& e = script.events[script.cursor];
    if (e.pass > p) break;
    ++script.cursor;
    switch (e.kind) {
      case event_set: *e.target = e.value; break;
      case event_press:
        // Latch bits are active low: with mask 0x10, a press turns 0xFF into 0xEF and a release
        // restores 0xFF.
        if (e.value) *e.target = static_cast<uint8_t>(*e.target & ~e.mask);
        else *e.target = static_cast<uint8_t>(*e.target | e.mask);
        break;
      case event_reset: actions.request_reset(); break;
      case event_end: actions.end_run(); break;
      case event_poke: actions.poke(e.address, e.value); break;
      default: break;
    }
  }
}
