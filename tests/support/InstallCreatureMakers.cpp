// Linked into the test programs whose NPCs get combatants and movement controllers: they are made
// by the creature layer's makers, as in the game, which installs them at start.

#include "creatures/CreatureFactory.h"

namespace {

[[maybe_unused]] const bool installed = (installCreatureMakers(), true);

} // namespace
