/*
 * Compares the window title and the exit report with their exact text, since both are built from
 * machine statistics into fixed-size buffers. The title shows rates, taken from the difference of
 * two snapshots over the elapsed seconds; the report shows totals for the whole run.
 */
#include "shell/report.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(TitleLine, RatesOverElapsedTime) {
  machine_stats before{}, now{};
  // Non-zero starting values make sure that differences are used: 55 - 10 passes in one second
  // give 45.0, and 1,512,000 cycles are one machine second, so the ratio is 1.000.
  before.cycles = 1000;
  now.cycles = 1000 + 1512000;
  before.passes = 10;
  now.passes = 55;
  now.irqs = 246;
  now.vectors = 321;
  now.phase = 0x2A;
  char out[title_line_size];
  title_inputs in{"Corvane", "recompiled", &now, &before, 160, 100, 1.0, false, false};
  build_title_line(in, out, sizeof out);
  EXPECT_STREQ(out,
               "Corvane (recompiled)  60.0 pictures/s  machine/wall 1.000  45.0 passes/s  246.0 IRQ/s  321 vectors  "
               "PHASE $2A");
  in.self_test_on = in.sound_test_on = true;
  // The same differences over two seconds halve each rate, while the vector count and the phase
  // are current values and stay.
  in.seconds = 2.0;
  build_title_line(in, out, sizeof out);
  EXPECT_STREQ(out,
               "Corvane (recompiled)  30.0 pictures/s  machine/wall 0.500  22.5 passes/s  123.0 IRQ/s  321 vectors  "
               "PHASE $2A  SELF TEST SWITCH ON  SOUND TEST ON");
}

TEST(ExitReport, ExactFormat) {
  machine_stats s{};
  // 3,024,000 cycles at 1,512,000 per second give the "seconds 2.000" line, independent of the 0.5
  // s of wall time passed separately.
  s.cycles = 3024000;
  s.passes = 120;
  s.pictures = 118;
  s.irqs = 492;
  s.irqs_lost = 1;
  s.resets = 2;
  s.watchdog_bites = 1;
  s.sound_resets = 3;
  s.swi = 1;
  s.phase = 0x0C;
  s.vectors = 77;  // the report prints the display's totals, not the last picture's count
  char out[exit_report_size];
  build_exit_report("recompiled", s, 0.5, {9000, 12}, {88200, 32767, 4}, out, sizeof out);
  EXPECT_STREQ(out,
               "machine recompiled\npasses 120\ncycles 3024000\nseconds 2.000\nwall 0.500\npictures 118\nirqs 492\n"
               "irqs_lost 1\nresets 2\nwatchdog_bites 1\nsound_resets 3\nswi 1\nphase 0C\nvectors 9000\n"
               "vectors_clipped 12\naudio_frames 88200\naudio_peak 32767\naudio_clipped 4\n");
}

TEST(ExitReport, RunWithoutPictures) {
  machine_stats s{};
  char out[exit_report_size];
  build_exit_report("m", s, 0, {0, 0}, {0, 0, 0}, out, sizeof out);
  const std::string text = out;
  // The newlines on both sides tie the match to a whole line.
  EXPECT_NE(text.find("\npictures 0\n"), std::string::npos);
  EXPECT_NE(text.find("\nvectors 0\n"), std::string::npos);
}

}  // namespace
