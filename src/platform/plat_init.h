// Platform start-up and shutdown of a game run, and the platform's own entry points.
#pragma once

// Writes the current picture to a .vec dump or a PNG of the shot size (shell/shot_shape.h). 0 on
// success.
int save_shot(const char* path);
