// Game controllers on Windows: where DirectInput 8 comes from.
#pragma once

#define DIRECTINPUT_VERSION 0x0800
#include <dinput.h>

// Creates the DirectInput 8 interface (ANSI). The system's by default; tests install their own.
using directinput_create = HRESULT (*)(IDirectInput8A** dinput);
void joystick_use_directinput(directinput_create create);
