#pragma once
// Serpent venom on a character: for 30 s (a further dose adds 30 s, never leaving more than 60 s)
// the character carries the venom mark (bit 0x400 of its state flags; story flag 483 for the
// avatar), and when the effect ends in play the character loses 15 per cent of its hit points.
// The end is applied when the process ends, not when it is deleted, so a load that clears the
// process table leaves the loaded world as it was saved.
//
// Saved layer, after the ItemProcess record, little-endian: u32 version 0, u32 character row,
// u32 elapsed, u32 extension, u32 duration, u32 maxRemaining (all milliseconds).

#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

#include <cstdint>

class SerpVenomEffect : public ItemProcess {
public:
    static constexpr int type = 210;
    static constexpr std::uint32_t ownVersion = 0;
    static constexpr std::uint32_t venomFlag = 0x400;
    static constexpr int avatarVenomFlag = 483;

    // For the save-game factory.
    SerpVenomEffect();
    explicit SerpVenomEffect(Item* character);
    ~SerpVenomEffect() override;

    void run() override;
    // The end of the effect in play: the mark goes, the damage is dealt, once.
    void terminate() override;
    int save(std::FILE* file) override;
    // 0 for a refused ItemProcess record, another version or a short layer.
    int load(std::FILE* file) override;
    // Another dose.
    void extend();

    const ItemHandle& character() const { return npc_; }
    std::uint32_t elapsed() const { return elapsed_; }
    std::uint32_t duration() const { return duration_; }

private:
    ItemHandle npc_;
    std::uint32_t elapsed_ = 0;
    std::uint32_t extension_ = 30000;
    std::uint32_t duration_ = 30000;
    std::uint32_t maxRemaining_ = 60000;
    bool ended_ = false;
};
