#pragma once
// A ritual the avatar has learnt, on a page of its own in the spellbook: its icon, its name and
// its description.

#include <cstdint>

#include "ui/BookElement.h"

class RitualEntry : public BookElement {
public:
    static constexpr int Kind = 8;

    RitualEntry(JournalBook* book, int page, int spell);
    void draw() override;
    int kind() const override { return Kind; }

    std::int32_t spell;
};
