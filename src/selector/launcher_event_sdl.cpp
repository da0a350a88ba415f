// One SDL event handed to the launcher as the window system's pump hands it.
#include <SDL.h>

#include "platform/plat_state.h"
#include "selector/launcher_window.h"

void launcher_event(launcher_state& L, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: L.quit = true; break;
    case SDL_WINDOWEVENT: launcher_window_event(L, handle_window_event(g_plat.win, e)); break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED: launcher_window_event(L, window_event::devices_changed); break;
    default:
      if (const key_press k = RawInput_HandleEvent(g_plat.raw, e); k.code != 0) launcher_key(L, k);
      break;
  }
}
