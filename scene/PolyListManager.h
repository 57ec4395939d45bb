#pragma once
// The scene's polygon lists. For now it holds no lists; its shut-down has nothing to free.

class PolyListManager {
public:
    PolyListManager();
    ~PolyListManager();
    PolyListManager(const PolyListManager&) = delete;
    PolyListManager& operator=(const PolyListManager&) = delete;

    // Frees every list; the destructor runs it.
    void shutdown();
};

// Published by the constructor; null while none exists.
extern PolyListManager* polyListManager;
