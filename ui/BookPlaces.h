#pragma once
// Where each book was left: the left page per book kind, the section of the journal and of the
// spellbook, and the day of the diary's last heading. Saved with the game as the journal's block
// of the processes file.

#include <array>
#include <cstdint>

class BookPlaces {
public:
    static constexpr int bookKinds = 4098;
    static constexpr std::uint32_t version = 1;

    // Pages and sections 0, no diary heading yet (-1); for a new game.
    void reset();
    // Through the save stream: version 1, the pages, the two sections, the diary day (i32 each).
    void save() const;
    // Refuses a version above 1 (nothing more is read); version 0 has no diary day. Nothing
    // changes unless the whole block was read.
    bool load();

    std::array<std::int32_t, bookKinds> rememberedPage{};
    // The journal's and the spellbook's.
    std::array<std::int32_t, 2> rememberedSection{};
    // The game day of the diary's last heading, 0 for a real-date heading, -1 for none.
    std::int32_t diaryDay = -1;
};

// The one record of the game.
extern BookPlaces bookPlaces;
