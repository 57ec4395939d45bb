#pragma once
// The idle sounds an NPC makes now and then while it loiters, throttled by one counter shared by
// every NPC: each silent call raises the next one's chance, a played sound lowers it to 1 in 15.

class Item;

// One of the three loiter sounds of the body's gender, at the odds of the throttle. Only NPC
// bodies (types 1..511) whose record has the loiter-sounds state flag and is available take part.
void playLoiterSound(Item* body);
// The throttle counter (15 at start), and its reset.
int loiterSoundCounter();
void resetLoiterSounds();
