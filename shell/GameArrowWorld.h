#pragma once
// Binds flying arrows to the game: the world step, the arrow body's sweep, the magic bursts, item
// damage and the fade of a lying arrow.

void installGameArrowWorld();
