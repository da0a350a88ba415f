// The two texts built from the run statistics: the window title line and the exit report.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell/machine_api.h"

struct title_inputs {
  const char* title;  // game title
  const char* machine_name;
  const machine_stats* now;
  const machine_stats* previous;
  uint32_t presented_now;       // display's presented-picture count now
  uint32_t presented_previous;  // ... at the previous title update
  double seconds;               // wall time between the two
  bool self_test_on;
  bool sound_test_on;
};

struct display_totals {
  uint32_t vectors;          // strokes handed to the display in the whole run
  uint32_t vectors_clipped;  // strokes wholly outside the visible window
};

struct audio_totals {
  uint64_t frames;   // samples handed over in total
  int32_t peak;      // largest absolute sample value (-32768 counts as 32768)
  uint64_t clipped;  // samples whose absolute value is 32767 or more
};

constexpr size_t title_line_size = 400;
constexpr size_t exit_report_size = 700;

// Fills out (at least title_line_size bytes) with the title line.
void build_title_line(const title_inputs& in, char* out, size_t size);

// Fills out (at least exit_report_size bytes) with the exit report.
void build_exit_report(const char* machine_name, const machine_stats& s, double wall_seconds,
                       const display_totals& display, const audio_totals& audio, char* out, size_t size);
