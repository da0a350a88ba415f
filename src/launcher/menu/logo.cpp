// The games' logos: recorded once by a hidden child run as a vector dump, then read back.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>

#include "base/log.h"
#include "launcher/menu/game_entry.h"
#include "launcher/menu/run_game.h"

namespace {

constexpr long logo_run_ms = 60000;
constexpr size_t first_room = 256;
constexpr int line_room = 160;  // lines of up to 159 characters

// Red and yellow strokes at or below y 200 are the logo; everything else (score, text at the top,
// other colours) is not.
bool is_logo_stroke(unsigned colour, float y0, float y1) {
  return (colour == 0xFF0000u || colour == 0xFFFF00u) && !(y0 > 200.0f) && !(y1 > 200.0f);
}

// Room for one more stroke: the array doubles when full. False when it cannot grow.
bool make_room(std::vector<logo_stroke>& strokes) {
  if (strokes.size() < strokes.capacity()) return true;
  try {
    strokes.reserve(strokes.capacity() ? strokes.capacity() * 2 : first_room);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

// Reads the next line into buf (at most line_room - 1 characters). The rest of a longer line is
// dropped, so it never reads as a line of its own.
bool next_line(std::FILE* f, char (&buf)[line_room]) {
  if (!std::fgets(buf, line_room, f)) return false;
  if (!std::strchr(buf, '\n')) {
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n') {}
  }
  return true;
}

void set_bounds(game_entry& game) {
  if (game.strokes.empty()) return;
  float min_x = game.strokes[0].x0, max_x = min_x, min_y = game.strokes[0].y0, max_y = min_y;
  for (const logo_stroke& s : game.strokes) {
    min_x = std::min({min_x, s.x0, s.x1});
    max_x = std::max({max_x, s.x0, s.x1});
    min_y = std::min({min_y, s.y0, s.y1});
    max_y = std::max({max_y, s.y0, s.y1});
  }
  game.centre_x = (max_x + min_x) / 2;
  game.half_width = (max_x - min_x) / 2;
  game.centre_y = (max_y + min_y) / 2;
  game.half_height = (max_y - min_y) / 2;
}

}  // namespace

void read_logo(game_entry& game) {
  game.strokes.clear();
  game.strokes.shrink_to_fit();
  game.stroke_count = 0;
  game.centre_x = game.centre_y = game.half_width = game.half_height = 0;

  std::FILE* f = std::fopen(game.vec_path.c_str(), "r");
  if (!f) {
    LOG_ERROR_F("no logo for %s (%s)", game.title, game.vec_path.c_str());
    return;
  }
  char line[line_room];
  while (next_line(f, line)) {
    float x0, y0, x1, y1;
    unsigned colour;
    int intensity;
    if (std::sscanf(line, "%f %f %f %f %x %d", &x0, &y0, &x1, &y1, &colour, &intensity) != 6) continue;
    if (!is_logo_stroke(colour, y0, y1)) continue;
    if (!make_room(game.strokes)) {
      LOG_WARN_F("%s: out of memory after %zu logo strokes", game.title, game.strokes.size());
      break;
    }
    game.strokes.push_back(logo_stroke{x0, y0, x1, y1, colour | 0xFF000000u, intensity});
  }
  std::fclose(f);
  game.stroke_count = static_cast<int>(game.strokes.size());
  set_bounds(game);
  LOG_INFO_F("%s: %d logo strokes", game.title, game.stroke_count);
}

void load_logo(game_entry& game) {
  std::error_code error;
  if (!std::filesystem::exists(game.vec_path, error)) {
    char picture[16];
    std::snprintf(picture, sizeof picture, "p%d", game.logo_picture);
    const std::vector<std::string> arguments = {"--game",     game.game_name, "--turbo", "--hidden",
                                                "--no-nvram", "--shot",       picture,   game.vec_path};
    LOG_INFO_F("drawing the logo of %s: %s %s", game.title, game.exe_path.c_str(), argument_text(arguments).c_str());
    run_game(game.exe_path.c_str(), arguments, logo_run_ms);
  }
  read_logo(game);
}
