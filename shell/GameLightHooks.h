#pragma once
// The game's answers to the light manager's questions about items: which lights still ride on a
// live item in the fast area, where those items stand and how they are turned, and the item type
// of a drawn element; and the counting of the handle rows that lights ride on, in the item handle
// table (shared by every light).

class LightManager;

void installGameLightHooks(LightManager& manager);
