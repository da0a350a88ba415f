// Wide-screen patch of the sequel's program and vector ROMs.
#pragma once

#include <cstdint>

// Applies the wide-screen patch rows to images that hold unpatched copies (main image, alternate low and high sets,
// bank area). Does nothing else: the caller copies the unpatched images back before patching or when narrow.
void drv_widescreen_patch(uint8_t* main, uint8_t* alt_low, uint8_t* alt_high, uint8_t* bank);
