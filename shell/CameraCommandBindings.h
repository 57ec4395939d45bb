#pragma once
// Registers the camera controller's key commands with the key map, each under the category the
// command table already gives it (category 4 for one it does not know).

void registerCameraCommands();
