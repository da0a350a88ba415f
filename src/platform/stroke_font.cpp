// Stroke font glyphs and text drawing.
#include "platform/stroke_font.h"

#include "render/vector_draw.h"

namespace {

// Looks up a character's stroke string and plays it as pen moves, adding a beam line for each
// stroke. stroke_text uses the full table; stroke_text_with does the drawing and accepts another
// lookup, such as launcher_glyph. In the table columns run 0 to 4 and rows 0 to 6, with row 0 on
// the baseline. The strings are literals, so a returned pointer stays valid for the whole run.
struct glyph {
  char c;
  const char* strokes;
};

// Searched in this order: A-Z, 0-9, then : . - + / % < > and the comma of the CONTROLS page.
constexpr glyph stroke_font[] = {
    {'A', "00 04 26 44 40 , 02 42"},
    {'B', "00 06 36 45 44 33 42 41 30 00 , 03 33"},
    {'C', "46 16 05 01 10 40"},
    {'D', "00 06 36 45 41 30 00"},
    {'E', "46 06 00 40 , 03 23"},
    {'F', "46 06 00 , 03 23"},
    {'G', "46 16 05 01 10 40 43 23"},
    {'H', "00 06 , 40 46 , 03 43"},
    {'I', "10 30 , 20 26 , 16 36"},
    {'J', "01 10 30 41 46 , 26 46"},
    {'K', "00 06 , 46 03 40"},
    {'L', "06 00 40"},
    {'M', "00 06 24 46 40"},
    {'N', "00 06 40 46"},
    {'O', "10 01 05 16 36 45 41 30 10"},
    {'P', "00 06 36 45 44 33 03"},
    {'Q', "10 01 05 16 36 45 41 30 10 , 22 40"},
    {'R', "00 06 36 45 44 33 03 , 13 40"},
    {'S', "01 10 30 41 42 33 13 04 05 16 36 45"},
    {'T', "06 46 , 20 26"},
    {'U', "06 01 10 30 41 46"},
    {'V', "06 20 46"},
    {'W', "06 10 23 30 46"},
    {'X', "00 46 , 06 40"},
    {'Y', "06 23 46 , 23 20"},
    {'Z', "06 46 00 40"},
    {'0', "10 01 05 16 36 45 41 30 10"},
    {'1', "10 30 , 20 26 15"},
    {'2', "05 16 36 45 43 00 40"},
    {'3', "06 46 24 33 42 41 30 10 01"},
    {'4', "30 36 02 42"},
    {'5', "46 06 03 33 42 41 30 10 01"},
    {'6', "45 36 16 05 01 10 30 41 42 33 13 02"},
    {'7', "06 46 10"},
    {'8', "13 04 05 16 36 45 44 33 13 02 01 10 30 41 42 33"},
    {'9', "01 10 30 41 45 36 16 05 04 13 33 42"},
    {':', "21 22 , 24 25"},
    {'.', "20 21"},
    {'-', "03 43"},
    {'+', "03 43 , 21 25"},
    {'/', "00 46"},
    {'%', "05 06 16 15 05 , 40 41 31 30 40 , 00 46"},
    {'<', "45 13 41"},
    {'>', "05 33 01"},
    {',', "22 21 10"},
};

}  // namespace

const char* stroke_glyph(char c) {
  for (const glyph& g : stroke_font)
    if (g.c == c) return g.strokes;
  // Space has no entry either, so it draws as an empty advance.
  return nullptr;
}

const char* launcher_glyph(char c) { return c == '+' || c == '%' || c == ',' ? nullptr : stroke_glyph(c); }

void stroke_text(float x, float y, float scale, uint32_t colour, const char* text) {
  stroke_text_with(stroke_glyph, x, y, scale, colour, text);
}

void stroke_text_with(const char* (*glyph)(char), float x, float y, float scale, uint32_t colour, const char* text) {
  if (!text) return;
  float pen = x;
  // The pen moves in the loop header, so a character skipped by continue still takes its place. At
  // scale 5 the advance is 30 and a glyph is at most 20 wide, leaving a gap of 10.
  for (const char* t = text; *t; ++t, pen += 6.0f * scale) {
    const char* s = glyph(*t);
    if (!s) continue;
    bool down = false;
    float px = 0, py = 0;
    while (*s) {
      if (*s == ' ') {
        ++s;
      } else if (*s == ',') {
        // The next point then only sets a new start, with no line drawn to it.
        down = false;
        ++s;
      } else {
        // Without this check the step of two would jump over the terminating zero.
        if (!s[1]) break;  // a lone digit ends the glyph
        // Point "26" at scale 5 lands 10 right of the pen and 30 above the baseline.
        const float cx = pen + static_cast<float>(s[0] - '0') * scale;
        const float cy = y + static_cast<float>(s[1] - '0') * scale;
        // The first point after a lift has nothing to join, so "00 04 26" draws two lines: 00 to
        // 04 and 04 to 26.
        if (down) beam_add_line(px, py, cx, cy, 255, colour, 0.22f * scale);
        px = cx;
        py = cy;
        down = true;
        s += 2;
      }
    }
  }
}
