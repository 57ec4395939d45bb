#pragma once
// Use handlers of the crystal ball, spell scrolls, spell items and the item that breaks into
// three falling pieces.

struct UsecodeArgs;

// Type 1408: starts the ball's vision (crystalBallEffect).
void useCrystalBall(UsecodeArgs* args);
// Type 5522 and the scroll types based on it: the avatar readies the scroll's spell (flags 3 from
// the toolbelt key, else 1) and the scroll becomes the source of the cast. A type that stands for
// no spell is ignored.
void useSpellScroll(UsecodeArgs* args);
// Type 5523: the avatar readies the spell held in the high half of property 20 (flags 2 from the
// toolbelt key, else 0); spells 1 to 45 only.
void useSpellItem(UsecodeArgs* args);
// Type 858: a full (not compact) item breaks into three falling pieces of type 643; its trigger 0
// runs while the item is still there to run it, then it is destroyed.
void useBreakApart(UsecodeArgs* args);
