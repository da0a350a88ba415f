// Vector stroke font: glyphs of straight strokes on a 5 x 7 grid, drawn through the beam renderer.
#pragma once

#include <cstdint>

// The stroke string of c ("00 04 26 , 02 42": column-row points, comma lifts the pen), or null
// when c has no glyph (lower case and most punctuation).
const char* stroke_glyph(char c);
// The launcher's table: the same glyphs without '+', '%' and ','.
const char* launcher_glyph(char c);

// Draws text with its baseline at y starting at x; every character advances 6 x scale.
void stroke_text(float x, float y, float scale, uint32_t colour, const char* text);
// stroke_text with another glyph table; characters it has no glyph for take one advance.
void stroke_text_with(const char* (*glyph)(char), float x, float y, float scale, uint32_t colour, const char* text);
