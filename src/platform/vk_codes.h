// The key codes live with the settings that name them (the player's bindings); the platform's
// input modules include them from here.
#pragma once

#include "shell/vk_codes.h"
