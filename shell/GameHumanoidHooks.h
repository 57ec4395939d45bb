#pragma once
// Binds the two-footed movement controllers to the game: NPC damage and sex, the scripted camera,
// footprint items with their fade, item sounds and the furniture searches.

void installGameHumanoidHooks();
