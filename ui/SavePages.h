#pragma once
// Journal section 6: saving and loading. Page 0 holds the instructions; when saving is possible
// page 1 makes a new save under a typed label; then one page per saved game, highest slot first,
// with its label, a load button, a delete button and (when saving is possible) a save button that
// overwrites it under its edited label; the last page loads the new-game slot 0. Saving and
// loading happen when the book has closed.

#include <cstdint>
#include <string>
#include <vector>

#include "ui/BookElement.h"

// The picture of a slot with its label: the empty slot (-1), the new game (0) or a saved game.
class SaveSlotPicture : public BookElement {
public:
    static constexpr int Kind = 9;
    static constexpr int Frame = 585;

    SaveSlotPicture(JournalBook* book, int page, int slot, std::string label);
    void draw() override;
    int kind() const override { return Kind; }

    int slot;
    // The label editor and the page's save button work on it in place.
    std::string label;
    // A saved game's thumbnail, read from its header when first drawn; the empty slot's is the
    // picture a new save takes.
    std::vector<std::uint8_t> picture;
    bool pictureRead = false;
};

// A save or load button of a slot.
class SaveLoadButton : public BookElement {
public:
    static constexpr int Kind = 6;
    static constexpr int SaveBitmap = 677;
    static constexpr int LoadBitmap = 676;
    // The load button of a French game (language index 1).
    static constexpr int FrenchLoadBitmap = 674;

    // A load button has no label.
    SaveLoadButton(JournalBook* book, int page, const Rect& area, int slot, bool exists, bool saveMode,
                   std::string* label);
    int onClick(GumpEvent* event, int u, int v) override;
    void draw() override;
    int kind() const override { return Kind; }
    // With confirm: refuses an empty label and asks before overwriting a saved game. Then the book
    // saves the slot when it has closed. Nonzero when the press was taken.
    int save(bool confirm);

    bool exists;
    bool saveMode;
    std::string* label;
    int slot;
};

// The delete button of a saved game: asks, then deletes the slot (and start.dat when it names it).
class DeleteButton : public BookElement {
public:
    static constexpr int Kind = 14;
    static constexpr int Bitmap = 675;

    DeleteButton(JournalBook* book, int page, const Rect& area, int slot);
    int onClick(GumpEvent* event, int u, int v) override;
    void draw() override;
    int kind() const override { return Kind; }

    int slot;
};

class SavePages {
public:
    static constexpr int OverwriteCallback = 32;
    static constexpr int DeleteCallback = 33;

    static void build(JournalBook& book);
    // The answers to the overwrite and delete questions (1 yes, 0 no).
    static void confirmOverwrite(int answer);
    static void confirmDelete(int answer);
    // Fills the two callback entries of the questions.
    static void registerCallbacks();
};
