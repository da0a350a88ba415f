// Keyboard and mouse state from SDL's events.
#include "platform/raw_input.h"

#include <SDL.h>

namespace {

// Turns SDL key, mouse button and motion events into the running state in raw_input_state: one
// byte per key code, the button flags and the summed motion. RawInput_HandleEvent is the way in
// and hands key events to keyboard_event, which gets its index into key_state from
// vk_from_scancode. A fresh key press also goes back to the caller as a filled key_press, while
// other events return a default one. RawInput_Initialize clears the state, so it belongs before
// the first event.
key_press keyboard_event(raw_input_state& raw, const SDL_KeyboardEvent& k) {
  key_press press;
  const int code = vk_from_scancode(k.keysym.scancode);
  if (code == 0) return press;
  const bool down = k.type == SDL_KEYDOWN;
  // Tested before key_state is written below, so it still sees the old state. An auto-repeat, or a
  // second down event for a key already held, gives no new press.
  if (down && k.repeat == 0 && !key_down(raw, code)) {
    press.code = code;
    // Either Alt key already recorded as down counts too, in case the event's modifier mask lacks
    // it.
    press.alt = (k.keysym.mod & KMOD_ALT) != 0 || key_down(raw, vk::lmenu) || key_down(raw, vk::rmenu);
  }
  raw.key_state[code] = down ? 0x80 : 0;
  return press;
}

}  // namespace

int vk_from_scancode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  // SDL places 0 after 9, so the run covers 1 to 9 and 0 has its own case below. SDL_SCANCODE_3
  // gives '1' + 2 = '3'.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return vk::f1 + (sc - SDL_SCANCODE_F1);
  // SDL's F13 does not follow F12 directly, hence a second range; F13 gives vk::f1 + 12.
  if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return vk::f1 + 12 + (sc - SDL_SCANCODE_F13);
  // Keypad keys count as keypad digits whatever Num Lock says; the dedicated cursor block keeps
  // its own codes.
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return vk::numpad0 + 1 + (sc - SDL_SCANCODE_KP_1);
  switch (sc) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return vk::numpad0;
    case SDL_SCANCODE_KP_PERIOD: return vk::decimal;
    case SDL_SCANCODE_KP_ENTER: return vk::keypad_enter;
    case SDL_SCANCODE_KP_MULTIPLY: return vk::multiply;
    case SDL_SCANCODE_KP_PLUS: return vk::add;
    case SDL_SCANCODE_KP_MINUS: return vk::subtract;
    case SDL_SCANCODE_KP_DIVIDE: return vk::divide;
    // Clear shares the code that keypad 5 gets from the range above, numpad0 + 1 + 4.
    case SDL_SCANCODE_CLEAR: return vk::numpad0 + 5;
    case SDL_SCANCODE_RETURN: return vk::enter;
    case SDL_SCANCODE_ESCAPE: return vk::escape;
    case SDL_SCANCODE_PAUSE: return vk::pause;
    case SDL_SCANCODE_SPACE: return vk::space;
    case SDL_SCANCODE_TAB: return vk::tab;
    case SDL_SCANCODE_BACKSPACE: return vk::back;
    case SDL_SCANCODE_LSHIFT: return vk::lshift;
    case SDL_SCANCODE_RSHIFT: return vk::rshift;
    case SDL_SCANCODE_LCTRL: return vk::lcontrol;
    case SDL_SCANCODE_RCTRL: return vk::rcontrol;
    case SDL_SCANCODE_LALT: return vk::lmenu;
    case SDL_SCANCODE_RALT: return vk::rmenu;
    case SDL_SCANCODE_PAGEUP: return vk::prior;
    case SDL_SCANCODE_PAGEDOWN: return vk::next;
    case SDL_SCANCODE_END: return vk::end;
    case SDL_SCANCODE_HOME: return vk::home;
    case SDL_SCANCODE_LEFT: return vk::left;
    case SDL_SCANCODE_UP: return vk::up;
    case SDL_SCANCODE_RIGHT: return vk::right;
    case SDL_SCANCODE_DOWN: return vk::down;
    case SDL_SCANCODE_INSERT: return vk::insert;
    case SDL_SCANCODE_DELETE: return vk::del;
    default: return 0;
  }
}

int RawInput_Initialize(raw_input_state& raw, SDL_Window* window) {
  // Comes before the window check, so a failed call also leaves a cleared state.
  raw = raw_input_state{};
  if (!window) return 1;
  SDL_ShowCursor(SDL_ENABLE);
  return 0;
}

key_press RawInput_HandleEvent(raw_input_state& raw, const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: return keyboard_event(raw, e.key);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (e.button.button == SDL_BUTTON_LEFT) set_button(raw, mouse_left, down);
      else if (e.button.button == SDL_BUTTON_RIGHT) set_button(raw, mouse_right, down);
      else if (e.button.button == SDL_BUTTON_MIDDLE) set_button(raw, mouse_middle, down);
      break;
    }
    case SDL_MOUSEMOTION:
      // Added, not assigned, because one pump of the queue can bring several motion events.
      raw.dx += e.motion.xrel;
      raw.dy += e.motion.yrel;
      break;
    default: break;
  }
  return key_press{};
}
