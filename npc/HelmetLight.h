#pragma once
// The light of the set-7 helmet on the avatar's item: a light of its own colour and radius 400,
// 10 units above the top of the model, owned by the light manager.

class Item;

namespace HelmetLight {
constexpr int red = 104;
constexpr int green = 223;
constexpr int blue = 248;
constexpr float radius = 400.0f;
constexpr float aboveModel = 10.0f;
} // namespace HelmetLight

// Puts the light on the item (any light of its colour there goes first) or takes it off, and has
// the item's model lit again. Nothing without the light manager or a live item.
void setHelmetLight(Item* wearer, bool on);
