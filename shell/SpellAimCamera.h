#pragma once
// Binds the flame thrower's aim to the game's camera controller and game view: the spell's process
// hands itself the camera's scripted control and stays suspended until the view's pick (which
// leaves the picked item, or a new point marker, as the view's selection) or cancel resumes it.

void bindSpellAimCamera();
