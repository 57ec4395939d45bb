#pragma once
// The fixed table of 37 persistent callbacks (entry 0 empty). Animation requests, movers and
// movement controllers keep a callback as its index so that a saved game finds the function again.
// For now it holds the movers' callbacks; each owner fills its entries at start-up.

class Process;

struct FrameCallbackEntry {
    // A mover ended: status 1 finished or blocked, 0 gone or terminated from outside.
    void (*moverFinished)(Process* mover, int status, int a, int b) = nullptr;
    // A mover made a step.
    void (*moverStep)(Process* mover, int a, int b) = nullptr;
};

class FrameCallbackTable {
public:
    static constexpr int size = 37;

    // The entry at index; an empty one for 0 and indexes outside the table.
    static const FrameCallbackEntry& get(int index);
    // Ignored for 0 and indexes outside the table.
    static void set(int index, const FrameCallbackEntry& entry);
    static bool isValid(int index) { return index > 0 && index < size; }
};
