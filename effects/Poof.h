#pragma once
// The particle system: one process that owns every emitter. For now it owns none.

#include "core/Process.h"

#include <cstdint>

class Item;

class Poof : public Process {
public:
    Poof();
    ~Poof() override;

    static constexpr int ProcType = 104;
    static constexpr std::uint32_t LayerVersion = 0;

    void run() override;
    void terminate() override;
    // The base record, then the layer: u32 version 0 and no emitters yet. load answers 0 for
    // another version or a short record.
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    // Frees the emitters and their particles.
    void releaseEmitters();
    // Stops every effect attached to the item (none is attached yet); the last item asked is kept.
    void stopEffectsOnItem(const Item* item);
    const Item* lastStoppedItem() const { return lastStopped_; }
    void afterMapChange();

private:
    const Item* lastStopped_ = nullptr;
};

// The one particle system; cleared by its terminate and its destructor.
extern Poof* poof;
