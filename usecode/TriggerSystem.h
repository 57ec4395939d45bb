#pragma once
// The trigger system: the items' trigger scripts and the scripted special effects. For now it
// runs no script: the sound is never paused by it and no special effect runs.

class Item;

class TriggerSystem {
public:
    TriggerSystem();
    ~TriggerSystem();
    TriggerSystem(const TriggerSystem&) = delete;
    TriggerSystem& operator=(const TriggerSystem&) = delete;

    // Runs trigger script which (0..3) of the item, from its start or from label.
    void triggerItem(Item* item, int which, int label);

    // True while a script holds the sound paused (read by the per-frame update).
    bool soundPaused() const { return soundPaused_; }

    // A scripted special effect; a map change suspends it and resumes it afterwards.
    bool specialEffectRunning() const { return specialEffectRunning_; }
    void suspendSpecialEffect();
    void resumeSpecialEffect();
    bool specialEffectSuspended() const { return specialEffectSuspended_; }

private:
    bool soundPaused_ = false;
    bool specialEffectRunning_ = false;
    bool specialEffectSuspended_ = false;
};

// Published by the constructor; null while none exists.
extern TriggerSystem* triggerSystem;
