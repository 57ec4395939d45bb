#pragma once

// The per-frame update after the scheduler: the managers' updates in their fixed order.
void updateGame();
