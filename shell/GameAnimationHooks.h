#pragma once
// Binds the animation system to the game's elements: controllers find their item's element after
// a load, the world view switches controllers on and off as their elements enter and leave the
// view, and a destroyed element leaves the view state's picks.

class WorldView;

// monoType: the item type whose animation controller the debug panel shows.
void installGameAnimationHooks(WorldView& view, int monoType);
