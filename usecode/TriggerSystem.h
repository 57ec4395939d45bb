#pragma once
// The trigger system: the items' trigger scripts and the scripted special effects. For now it
// runs no script: the sound is never paused by it and no special effect runs.

class TriggerSystem {
public:
    TriggerSystem();
    ~TriggerSystem();
    TriggerSystem(const TriggerSystem&) = delete;
    TriggerSystem& operator=(const TriggerSystem&) = delete;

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
