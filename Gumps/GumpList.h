#pragma once
// The owned child list of a gump, in drawing order, linked through the gumps' own list links.

#include <cstdint>

#include "core/OwnedDList.h"

class Gump;

class GumpList : public OwnedDList {
public:
    Gump* first() const;
    Gump* last() const;
    static Gump* after(const Gump* gump);
    static Gump* before(const Gump* gump);

    void append(Gump* gump);
    bool contains(const Gump* gump) const;
    // Unlinks the gump; false when it is no member.
    bool remove(Gump* gump);
    // Unlinks and deletes the gump; false when it is no member.
    bool removeAndDelete(Gump* gump);
    // Moves a member to the end; false when it is no member.
    bool moveToEnd(Gump* gump);
    Gump* findBySerial(std::uint32_t serial) const;
    Gump* findByKindSerial(std::uint32_t kind, std::uint32_t serial) const;
    // The next member after cursor (null: from the first) whose kind is kind; null at the end.
    Gump* nextOfKind(const Gump* cursor, std::uint32_t kind) const;
};
