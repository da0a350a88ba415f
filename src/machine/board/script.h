// Test scripts: input events bound to pass numbers, applied in file order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum script_kind : uint32_t { event_set = 0, event_press = 1, event_reset = 2, event_end = 3, event_poke = 4 };

// A row of a machine's event table: kinds 0 and 1 name an input latch (and kind 1 its bit).
struct script_name {
  const char* name;
  uint32_t kind;
  uint8_t* target;
  uint8_t mask;
};

struct script_event {
  uint32_t pass;
  uint32_t kind;
  uint8_t* target;
  uint8_t mask;
  uint8_t value;
  uint32_t address;
};

struct script_state {
  std::vector<script_event> events;
  size_t cursor = 0;
};

// What applying events does beyond the latches.
struct script_actions {
  void (*request_reset)();
  void (*end_run)();
  void (*poke)(uint32_t address, uint8_t value);  // the machine filters the address
};

// Reads the script file. 0, or 1 with "cannot open script %s" / "bad script line: %s" in error.
int load_script(const char* path, const script_name* names, size_t name_count, script_state& script, char* error,
                size_t error_size);

// Applies every event due at pass p (pass <= p), in file order; the cursor never moves back.
void apply_script(script_state& script, uint32_t p, const script_actions& actions);
