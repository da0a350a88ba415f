// File writers shared by every platform: the .vec dump of the last picture, PNG encoding, and
// the NVRAM file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell/picture_ring.h"

// True when the name has more than four characters and ends in ".vec" (any case).
bool is_vec_name(const char* path);
// One "%.2f %.2f %.2f %.2f %06X %d" line per stroke of the last closed picture. 0 on success;
// a failed dump leaves no file.
int write_vec_dump(const char* path, const picture_ring& ring);
// 8-bit RGB rows, top row first, compressed at level 6. 0 only when the whole file was written.
int write_png_rgb(const char* path, const uint8_t* rgb, int width, int height);

// The NVRAM file at path; off means neither read nor written.
int nvram_file_read(const char* path, bool off, uint8_t* buffer, size_t size);
// Written as a new file renamed over the old one, so a failure never destroys the saved bytes.
int nvram_file_write(const char* path, bool off, const uint8_t* data, size_t size);
