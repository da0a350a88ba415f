// The classic virtual-key codes the key state is indexed by (left and right modifiers and the
// keypad kept apart).
#pragma once

namespace vk {
constexpr int back = 8, tab = 9, clear = 12, enter = 13, shift = 16, control = 17, menu = 18, pause = 19, escape = 27;
constexpr int space = 32, prior = 33, next = 34, end = 35, home = 36, left = 37, up = 38, right = 39, down = 40;
constexpr int insert = 45, del = 46;
constexpr int numpad0 = 96, multiply = 106, add = 107, keypad_enter = 108, subtract = 109, decimal = 110, divide = 111;
constexpr int f1 = 112, f12 = f1 + 11;  // F1..F24 follow
constexpr int lshift = 0xA0, rshift = 0xA1, lcontrol = 0xA2, rcontrol = 0xA3, lmenu = 0xA4, rmenu = 0xA5;
}  // namespace vk
