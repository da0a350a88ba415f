// Title line and exit report.
#include "shell/report.h"

#include <algorithm>
#include <cstdio>

// The rates are differences between two snapshots divided by in.seconds, which must be above zero.
// The vector count and the phase come from the newer snapshot as they stand.
void build_title_line(const title_inputs& in, char* out, size_t size) {
  const double t = in.seconds;
  const machine_stats& a = *in.now;
  const machine_stats& b = *in.previous;
  // The counters are unsigned 32-bit, so the difference stays right when they wrap: from
  // 4294967290 to 10 gives 16.
  const double pictures = (in.presented_now - in.presented_previous) / t;
  // Cycles over 1.512e6 are machine seconds, so 1.000 means the machine keeps pace with the wall
  // clock: 3024000 cycles in 2 s give exactly that.
  const double machine_wall = static_cast<double>(a.cycles - b.cycles) / 1.512e6 / t;
  const double passes = (a.passes - b.passes) / t;
  const double irqs = (a.irqs - b.irqs) / t;
  std::snprintf(out, std::min(size, title_line_size),
                "%s (%s)  %.1f pictures/s  machine/wall %.3f  %.1f passes/s  %.1f IRQ/s  %d vectors  PHASE $%02X%s%s",
                in.title, in.machine_name, pictures, machine_wall, passes, irqs, static_cast<int>(a.vectors), a.phase,
                in.self_test_on ? "  SELF TEST SWITCH ON" : "", in.sound_test_on ? "  SOUND TEST ON" : "");
}

// Writes one "name value" pair per line. Arguments are matched to the format by position alone, so
// a line added to the text needs its argument at the same place in the list. The casts give each
// number the type its conversion expects, whatever the width of the field.
void build_exit_report(const char* machine_name, const machine_stats& s, double wall_seconds,
                       const display_totals& display, const audio_totals& audio, char* out, size_t size) {
  std::snprintf(out, std::min(size, exit_report_size),
                "machine %s\npasses %lu\ncycles %llu\nseconds %.3f\nwall %.3f\npictures %lu\nirqs %lu\n"
                "irqs_lost %lu\nresets %lu\nwatchdog_bites %lu\nsound_resets %lu\nswi %lu\nphase %02X\n"
                "vectors %lu\nvectors_clipped %lu\naudio_frames %lu\naudio_peak %d\naudio_clipped %lu\n",
                machine_name, static_cast<unsigned long>(s.passes), static_cast<unsigned long long>(s.cycles),
                static_cast<double>(s.cycles) / 1.512e6, wall_seconds, static_cast<unsigned long>(s.pictures),
                static_cast<unsigned long>(s.irqs), static_cast<unsigned long>(s.irqs_lost),
                static_cast<unsigned long>(s.resets), static_cast<unsigned long>(s.watchdog_bites),
                static_cast<unsigned long>(s.sound_resets), static_cast<unsigned long>(s.swi), s.phase,
                static_cast<unsigned long>(display.vectors), static_cast<unsigned long>(display.vectors_clipped),
                static_cast<unsigned long>(audio.frames), static_cast<int>(audio.peak),
                static_cast<unsigned long>(audio.clipped));
}
