// The CONTROLS page drawn in the stroke font, in the 4:3 screen's 800 units like the OPTIONS page.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/controls_page.h"
#include "platform/stroke_font.h"
#include "shell/control_settings.h"

namespace {

// Red is in the lowest byte, then green, then blue, with FF on top: light_blue 0xFFFFDC3C has blue
// FF, green DC and red 3C.
constexpr uint32_t red = 0xFF2828FF, green = 0xFF3CFF28, yellow = 0xFF32E6FF, light_blue = 0xFFFFDC3C,
                   dark_red = 0xFF2828AA;

constexpr float row_top = 178.0f, row_step = 22.0f, label_x = -375.0f, label_scale = 2.4f, list_x = -150.0f;

// A character advances 6 units at scale 1, so 10 characters at scale 2 are 120 units wide.
float width_of(const std::string& t, float scale) { return static_cast<float>(t.size()) * 6.0f * scale; }

// Centred, and narrowed where it would not fit the 4:3 screen.
void centred(float y, float scale, uint32_t colour, const std::string& t) {
  // An empty text counts as one character to avoid a division by zero. At 65 characters the limit
  // is 780 / 390 = 2.0, so a line asked for at 2.6 is drawn at 2.0.
  scale = std::min(scale, 780.0f / (static_cast<float>(std::max<size_t>(t.size(), 1)) * 6.0f));
  stroke_text(-width_of(t, scale) / 2.0f, y, scale, colour, t.c_str());
}

// Another control has this binding too.
bool taken_elsewhere(const platform_settings& s, const binding& b, int row, bool sequel) {
  for (int c = 0; c < control_count; ++c) {
    if (c == row) continue;
    const effective_bindings e = bindings_of(s, static_cast<control_id>(c), sequel);
    for (int i = 0; i < e.count; ++i)
      if (e.items[i] == b) return true;
  }
  return false;
}

void draw_control_row(const controls_page_state& p, const platform_settings& s, int row, bool sequel, float y) {
  const bool selected = p.row == row;
  const effective_bindings e = bindings_of(s, static_cast<control_id>(row), sequel);
  stroke_text(label_x, y, label_scale, selected ? yellow : green, control_label(static_cast<control_id>(row)));
  // The slots: each binding, then ADD and CLEAR on the selected row; narrowed to fit.
  std::string texts[max_bindings + 2];
  // texts is filled in the order of the page's slots, so its index can be compared with p.slot
  // below. It has room for max_bindings names plus ADD and CLEAR.
  int n = 0;
  for (int i = 0; i < e.count; ++i) texts[n++] = binding_name(e.items[i]);
  if (selected) {
    texts[n++] = p.mode == page_mode::capture ? "+ ..." : "+ ADD";
    texts[n++] = "CLEAR";
  }
  if (n == 0) {
    stroke_text(list_x, y, 2.0f, dark_red, "NONE");
    return;
  }
  size_t chars = 0;
  // The 2 is the gap of two spaces that also advances x in the drawing loop; both must agree or
  // the row no longer fits.
  for (int i = 0; i < n; ++i) chars += texts[i].size() + 2;
  // The list has 390 + 150 = 540 units. Up to 45 characters keep scale 2.0; 60 characters give 540
  // / 360 = 1.5. chars is not 0 here, since an empty row returned above.
  const float scale = std::min(2.0f, (390.0f - list_x) / (static_cast<float>(chars) * 6.0f));
  float x = list_x;
  for (int i = 0; i < n; ++i) {
    const bool on = selected && p.slot == i;
    uint32_t colour = on ? yellow : light_blue;
    // The selected slot stays yellow even when its binding is taken, so the cursor remains
    // visible.
    if (i < e.count && !on && taken_elsewhere(s, e.items[i], row, sequel)) colour = red;  // shown as taken
    if (i >= e.count && !on) colour = green;
    // The marker starts 8 units back, inside the 12-unit gap before the text, so selecting a slot
    // does not shift the others.
    if (on) stroke_text(x - 8.0f * scale, y, scale, yellow, ">");
    stroke_text(x, y, scale, colour, texts[i].c_str());
    x += width_of(texts[i] + "  ", scale);
  }
}

}  // namespace

void controls_page_draw(const controls_page_state& p, const platform_settings& s, bool sequel) {
  stroke_text(-144.0f, 232.0f, 6.0f, red, "CONTROLS");
  centred(207.0f, 2.8f, green, sequel ? "DREVANTH" : "CORVANE");
  for (int row = 0; row < control_count; ++row)
    draw_control_row(p, s, row, sequel, row_top - row_step * static_cast<float>(row));
  const char* last[2] = {"DEFAULTS", "BACK"};
  for (int i = 0; i < 2; ++i) {
    const int row = control_count + i;
    // The extra 6 units set DEFAULTS and BACK apart from the control rows.
    const float y = row_top - row_step * static_cast<float>(row) - 6.0f;
    stroke_text(label_x, y, label_scale, p.row == row ? yellow : green, last[i]);
    if (p.row == row) stroke_text(label_x - 16.0f, y, label_scale, yellow, ">");
  }

  switch (p.mode) {
    case page_mode::capture:
      centred(-222.0f, 3.0f, yellow, "PRESS A KEY, BUTTON OR AXIS...");
      centred(-285.0f, 2.2f, dark_red, "ESC: CANCEL");
      break;
    case page_mode::confirm: {
      centred(-214.0f, 2.6f, red, p.message);
      // The marked and unmarked words have the same length, so the centred line does not jump when
      // the choice changes.
      const std::string choice = std::string(p.move ? "> MOVE <" : "  MOVE  ") + "    " + (p.move ? "  KEEP  " : "> KEEP <");
      centred(-244.0f, 3.0f, yellow, choice);
      centred(-285.0f, 2.2f, dark_red, "LEFT/RIGHT: CHOOSE   ENTER: CONFIRM   ESC: KEEP");
      break;
    }
    case page_mode::browse:
      if (p.message[0]) centred(-222.0f, 2.6f, light_blue, p.message);
      centred(-285.0f, 2.2f, dark_red, "ENTER: ADD/REMOVE/CLEAR   DEL: REMOVE   ESC: BACK   F1: CLOSE");
      break;
  }
}
