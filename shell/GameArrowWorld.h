#pragma once
// Binds flying arrows to the game: the world step, the arrow body's sweep and what it met, the
// magic bursts, item damage, sticking in a hit model, the fade of a lying arrow; and the humanoid
// bow's launch, container refresh and the avatar's aim.

void installGameArrowWorld();
