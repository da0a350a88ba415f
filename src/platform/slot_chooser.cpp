// The save-state slot chooser: slot headers, keys, drawing.
#include "platform/slot_chooser.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/os_files.h"
#include "platform/raw_input.h"
#include "platform/stroke_font.h"
#include "shell/state_file.h"

namespace {

// Runs the slot page as a small state machine held in slot_chooser. Opening reads the slot files
// once and snapshots the keys; each later pass compares the new key state with that snapshot, and
// drawing changes nothing. Slots are numbered from 0 in selection and slots but from 1 in file
// paths, on screen and in results. Colours run alpha, blue, green, red from the high byte down.
constexpr uint32_t red = 0xFF2828FF, green = 0xFF3CFF28, yellow = 0xFF32E6FF, dark_red = 0xFF2828AA;

}  // namespace

void slot_chooser_open(slot_chooser& c, bool saving, const char* folder, const char* game, const uint8_t* key_state) {
  c.open = true;
  c.saving = saving;
  c.selection = 0;
  std::memcpy(c.previous_keys, key_state, sizeof c.previous_keys);
  for (int i = 0; i < state_slot_count; ++i) {
    slot_line& s = c.slots[i];
    s = slot_line{};
    std::vector<uint8_t> body;
    std::string why;
    state_info info;
    const std::string path = state_slot_path(folder, game, i + 1);
    // A slot whose file is absent or cannot be read keeps the default line and shows as EMPTY.
    // Changes to the files appear only when the page is opened again.
    if (read_state_file(path.c_str(), game, body, why, &info)) s = {true, info.pass, info.saved_time};
  }
}

int slot_chooser_keys(slot_chooser& c, const uint8_t* key_state) {
  if (!c.open) return 0;
  auto newly = [&](int code) { return key_down(key_state, code) && !(c.previous_keys[code] & 0x80); };
  const bool up = newly(vk::up), down = newly(vk::down), enter = newly(vk::enter), esc = newly(vk::escape);
  // Must follow the four tests above, or no press would ever look new. It precedes the returns so
  // that every pass updates it.
  std::memcpy(c.previous_keys, key_state, sizeof c.previous_keys);
  // Esc is handled first, so it wins over Enter pressed in the same pass.
  if (esc) {
    c.open = false;
    return -1;
  }
  // Adding the count first keeps the remainder from going negative: from 0, (0 + 9 - 1) % 9 = 8,
  // the last slot.
  if (up) c.selection = (c.selection + state_slot_count - 1) % state_slot_count;
  if (down) c.selection = (c.selection + 1) % state_slot_count;
  // Enter takes the selection as just moved in this pass. Loading an empty slot is refused and the
  // page stays open.
  if (enter && (c.saving || c.slots[c.selection].used)) {
    c.open = false;
    return c.selection + 1;
  }
  return 0;
}

void slot_line_text(const slot_line& s, int slot, char* out, int size) {
  if (!s.used) {
    std::snprintf(out, static_cast<size_t>(size), "%d  EMPTY", slot);
    return;
  }
  const std::tm t = local_time(static_cast<std::time_t>(s.saved_time));
  std::snprintf(out, static_cast<size_t>(size), "%d  PASS %lu  %04d-%02d-%02d %02d:%02d", slot,
                static_cast<unsigned long>(s.pass), t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min);
}

void slot_chooser_draw(const slot_chooser& c) {
  const char* title = c.saving ? "SAVE STATE" : "LOAD STATE";
  // Centres the title by its advance width: 10 characters * 6 * 5 = 300, so it starts at x = -150.
  stroke_text(-(static_cast<float>(std::strlen(title)) * 6.0f * 5.0f) / 2.0f, 220.0f, 5.0f, red, title);
  char text[64];
  for (int i = 0; i < state_slot_count; ++i) {
    const bool selected = c.selection == i;
    // Rows go downwards, from y = 150 for slot 1 to 150 - 34 * 8 = -122 for slot 9.
    const float y = 150.0f - 34.0f * static_cast<float>(i);
    slot_line_text(c.slots[i], i + 1, text, sizeof text);
    stroke_text(-250.0f, y, 3.4f, selected ? yellow : green, text);
    if (selected) stroke_text(-280.0f, y, 3.4f, yellow, ">");
  }
  stroke_text(-250.0f, -270.0f, 2.2f, dark_red, "UP/DOWN: CHOOSE   ENTER: TAKE   ESC: CLOSE");
}
