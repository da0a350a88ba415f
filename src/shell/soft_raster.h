// A plain software rendering of a picture for runs without a GL context: strokes stamped with
// a round brush at the stroke width, brighter colours winning where they cross.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/picture_ring.h"

// Renders slot into width x height RGB pixels (top row first). aspect is the logical screen's
// width / height; brightness and linewidth as the [vector] settings give them.
std::vector<uint8_t> soft_render(const picture_slot* slot, int width, int height, float aspect, float brightness,
                                 float linewidth);
