// The player's own keys beside the cabinet's controls: pause and snapshot. The game window
// calls them on a first press while the options overlay is closed.
#pragma once

// P or Pause: pauses or resumes the game; a pause silences the audio stream at once (the run
// loop stops running the machine, the picture stays).
void toggle_pause();
// F12: a PNG of the screen, rendered as a --shot is, into the first free
// <exe dir>snap/corvaneNNNN.png (drvNNNN.png for the sequel); logged with its path. 0 on success.
int take_snapshot();

// Pause and snapshot bound to mouse or joystick buttons act on their first press too; their
// keys come through the window's key presses.
struct player_buttons {
  bool pause = false, snapshot = false;  // held at the previous pass
};
