// PNG encoding of 8-bit RGB pictures (the shots), over zlib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Encodes width x height RGB pixels (rows top first, 3 bytes a pixel, no padding) as a whole PNG
// file into out: signature, IHDR, one IDAT (every row with filter type 0, deflated at level
// 0..9), IEND. False, with error set, for a size PNG cannot hold or when zlib fails.
bool png_encode_rgb(const uint8_t* rgb, int width, int height, int level, std::vector<uint8_t>& out,
                    std::string& error);
