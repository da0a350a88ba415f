// The size of a PNG shot: the --shot-size given on the command line, stretched to it as it is;
// without one, the shape of the logical screen at 720 rows (960 x 720 in 4:3, 1280 x 720 in
// 16:9), so a wide picture is not squeezed into 4:3.
#pragma once

#include "shell/options.h"

struct shot_size {
  int width;
  int height;
};

inline shot_size shot_dimensions(const run_options& o, bool widescreen) {
  if (o.shot_size_given) return {o.shot_width, o.shot_height};
  return {widescreen ? 1280 : 960, 720};
}
