#pragma once
// Turns a card about the vertical axis by an angle over a time with a cosine ease, while the seer
// looks at it and plays a turning gesture; the card ends exactly at its start heading plus the
// angle.

#include "world/ItemProcess.h"

class NPCRecord;

class FlipItemProcess : public ItemProcess {
public:
    // angle in radians, duration in ms; gesture 607 or 608 (the seer's hand), soundMode 1 or 2.
    FlipItemProcess(Item* card, float angle, float durationMs, NPCRecord* seer, int gesture, int soundMode);

    void run() override;

    float getAngle() const { return angle; }
    int getGesture() const { return gesture; }
    int getSoundMode() const { return soundMode; }
    const ItemHandle& getCard() const { return card; }

private:
    void begin(Item* item);

    float angle = 0.0f;
    float duration = 0.0f;
    ItemHandle card;
    float elapsed = 0.0f;
    float startHeading = 0.0f;
    bool firstRun = true;
    int gesture = 0;
    NPCRecord* seer = nullptr;
    int soundMode = 1;
};
