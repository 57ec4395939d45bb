#pragma once
// The conversation camera: a shot for every staged line, prompt and choice box, chosen from the
// line's camera block with some chance in it, tested for a clear view and retried from fallback
// angles; the speaker turns toward the listener.

#include "core/Vector3.h"

class ConversationProcess;
class Item;
struct CameraBlock;

// Scripted-camera flags of the shots.
namespace ConversationShot {
constexpr int Moving = 0x01;
constexpr int RelativeToAvatar = 0x02;
constexpr int Hold = 0x20;
} // namespace ConversationShot

// Chooses and starts the shot of a line spoken by speaker (the block keeps a random mode's pick).
void aimConversationCamera(CameraBlock& block, ConversationProcess& talk, Item* speaker);
// Up to four tries (heading and pitch in radians); answers whether the first was clear. When all
// four are blocked the last is started anyway.
bool placeConversationCamera(const Vector3& at, float heading, float pitch, float distance, int durationMs,
                             int flags, Item* item);
// Whether the view of the point from that heading, pitch and distance meets nothing but items of
// the item's type (and, for a moving shot, whether the way from the current eye meets nothing but
// characters). Always clear for an item outside the fast area.
bool isCameraShotClear(const Vector3& at, float heading, float pitch, float distance, int flags, Item* item);
// The heading (degrees) from own toward other; the character turns to it unless it is posed,
// seated or steering the ship (then its current heading is answered). otherNpc, the character
// at other (-1 for none), names the turn in the log.
float turnSpeakerToward(int npc, const Vector3& own, const Vector3& other, int otherNpc = -1);
// The height a shot adds for a character: fixed for a few kinds, else the model's height times
// factor.
float getCreatureHeightFactor(Item* item, float factor);
