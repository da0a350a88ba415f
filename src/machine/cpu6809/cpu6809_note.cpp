// MC6809 interpreter core: the diagnostics store shared by every instance.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "machine/cpu6809/cpu6809.h"

// Keeps formatted diagnostics in one global store: notes fill fixed-size slots in order, later
// ones are only counted up to a saturating maximum, and clearing zeroes everything so slot 0 is
// used next.
cpu6809_notes cpu6809_diagnostics{};

void cpu6809_note(const char* format, ...) {
  if (cpu6809_diagnostics.count < static_cast<uint32_t>(cpu6809_note_slots)) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(cpu6809_diagnostics.text[cpu6809_diagnostics.count], cpu6809_note_size, format, args);
    va_end(args);
  }
  if (cpu6809_diagnostics.count != UINT32_MAX) ++cpu6809_diagnostics.count;
}

void cpu6809_clear_notes() { std::memset(&cpu6809_diagnostics, 0, sizeof cpu6809_diagnostics); }
