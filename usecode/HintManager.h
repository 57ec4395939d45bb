#pragma once
// The hint manager: timed hints bound to items. For now it holds no hints; clear and update have
// nothing to do.

class HintManager {
public:
    HintManager();
    ~HintManager();
    HintManager(const HintManager&) = delete;
    HintManager& operator=(const HintManager&) = delete;

    // Frees every hint entry.
    void clear();
    // The per-frame step.
    void update();
};

// Published by the constructor; null while none exists.
extern HintManager* hintManager;
