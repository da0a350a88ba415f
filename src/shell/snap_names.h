// Names of the player's snapshots: <folder>snap/<game>NNNN.png, the first number not taken.
#pragma once

#include <cstddef>

constexpr int max_snapshots = 9999;

// Creates <folder>snap/ when missing and writes the first free "<folder>snap/<base>%04d.png"
// (numbers 1 to 9999) into out. False, with the reason logged, when the folder cannot be made,
// every number is taken or the path does not fit.
bool next_snapshot_path(const char* folder, const char* base, char* out, size_t size);
