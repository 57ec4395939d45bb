#pragma once
// The heads-up bar: eleven numbered elements (0 health, 1 mana, 2 breath, 3 armour, 4 weapon,
// 5 compass, 6 backpack, 7 spellbook, 8 journal, 9 toolbelt, 10 the map, a flag only). It
// remembers which elements the player has obtained and which are shown, the display mode (0 full,
// 1 reduced, 2 none), the switch of the armour and weapon bars and the switches of flashing and
// of the fifteen interface sounds; it plays the pick-up sounds and gives the first-pick-up notes.
// Its element gumps are children of the game view, which the bar closes but does not own.

#include <array>
#include <cstdint>

class Gump;
class HudElement;
class Item;
class ToolbeltGump;

class InterfaceBar {
public:
    static constexpr int ElementCount = 11;
    static constexpr int Health = 0;
    static constexpr int Mana = 1;
    static constexpr int Breath = 2;
    static constexpr int Armour = 3;
    static constexpr int Weapon = 4;
    static constexpr int Compass = 5;
    static constexpr int Backpack = 6;
    static constexpr int Spellbook = 7;
    static constexpr int Journal = 8;
    static constexpr int Toolbelt = 9;
    static constexpr int Map = 10;

    // The interface sounds, by index.
    static constexpr int SoundCount = 15;
    static constexpr const char* SoundTemplateName = "Interface Sounds";
    static const char* const SoundNames[SoundCount];
    enum Sound {
        AddJournalNote, BindSpell, Fanfare, GoldSmall, GoldMedium, GoldLarge, ItemSmall, ItemMedium, ItemLarge,
        GetBelt, GetOtherPart, IncreaseHealth, IncreaseMana, DecreaseHealth, DecreaseMana
    };

    // The breath bar is always available and starts hidden.
    InterfaceBar();
    ~InterfaceBar();
    InterfaceBar(const InterfaceBar&) = delete;
    InterfaceBar& operator=(const InterfaceBar&) = delete;

    // Looks up the interface sounds, then creates the ten element gumps under root at their places
    // and shows each by its flag.
    void buildElements(Gump* root);
    void closeElements();
    // Back to a new game's bar: nothing obtained but the hidden breath bar, full mode, the armour
    // and weapon bars switched on; the element gumps stay and show the cleared flags.
    void reset();

    bool isAvailable(int n) const;
    bool isShown(int n) const;
    // The element gump of n; null for the toolbelt (a window, see toolbelt()) and the map.
    HudElement* getElement(int n) const;
    ToolbeltGump* toolbelt() const;
    int getMode() const { return mode_; }
    // The mode table's entry: whether mode shows element n when available.
    static bool modeShows(int n, int mode);

    void setAvailable(int n, bool on);
    void setShown(int n, bool on);
    // Answers the previous mode.
    int setMode(int mode);
    // The next of the three modes.
    void cycleMode();
    // Shows or hides the available ones of elements 3 and 4; answers the previous switch.
    bool showSlots(bool on);
    // The armour and weapon bars between shown and hidden, when one is available.
    bool toggleSlots();

    void setFlashEnabled(bool on) { flashOn_ = on; }
    void setSoundsEnabled(bool on) { soundsOn_ = on; }
    bool flashEnabled() const { return flashOn_; }
    bool soundsEnabled() const { return soundsOn_; }
    // Flashes element n at rate with an animation, when flashing is on.
    void flash(int n, int rate, int animation = 0);
    void flashSlot3() { flash(Armour, 15); }
    void flashSlot4() { flash(Weapon, 15); }
    // Plays interface sound i, when the sounds are on.
    void playSound(int i);

    // Each flashes its element and plays its sound.
    void signalHealthGain();
    void signalManaGain();
    void signalHealthLoss();
    void signalManaLoss();
    void signalSpellBound();
    // Only while the journal is available.
    void signalJournalNote();
    // The map (element 10) given or taken, as the talk that hands it over does: the small item
    // sound and the backpack's item animation, which plays even while flashing is off.
    void setMapAvailable(bool on);

    // The element an item belongs to: 5 to 9 by type, 3 armour and shields, 4 other weapons but
    // class 6, else -1.
    static int elementForItem(const Item* item);
    // A picked-up item: the backpack icon flashes (flashIt) and the gold or volume sound plays
    // (sound); the item's own note (property 90) or its type's first-pick-up note is given either
    // way, gold excepted.
    void playPickupSound(Item* item, bool flashIt, bool sound);
    bool isNoted(int type) const { return type >= 0 && type < NotedTypes && noted_[type]; }

    // Overlapping elements are stacked in a fixed order (from the bottom: toolbelt, compass,
    // backpack, spellbook, journal, armour, weapon, breath, health, mana) however they came to be
    // drawn: each element that an element below it, overlapping it, was drawn over since is brought
    // to the front again. Called after the elements are drawn.
    void keepStacking();

    // The bar's block of the processes file, through the save stream (version 4): available and
    // shown (11 bytes each), the mode (i32), the slot switch (a byte), the noted types (8192
    // bytes) and the gumps of elements 0 to 9 in the order they stand among the game view's
    // windows (10 bytes, the last the one a click reaches first). The load also takes version 3,
    // which has no order, and version 2, which has no slot switch either; another version is
    // refused after reading only it, and a short block, a mode outside 0 to 2 or an order that
    // is no arrangement of 0 to 9 changes nothing. After a load every element shows by its flag,
    // and the bar's gumps stand in the saved order at the places among the view's windows that
    // they hold.
    static constexpr int NotedTypes = 8192;
    static constexpr int GumpCount = Toolbelt + 1;
    void save() const;
    bool load();

private:
    Gump* gumpOf(int n) const;
    // The element whose gump this is; -1 for another gump.
    int numberOf(const Gump* gump) const;
    // The element numbers of the bar's gumps in their parent's child order; 0 to 9 without gumps.
    std::array<std::uint8_t, GumpCount> gumpOrder() const;
    void putInOrder(const std::array<std::uint8_t, GumpCount>& order);
    void applyShown(int n);
    void giveNote(int text);

    std::array<std::uint8_t, ElementCount> available_{};
    std::array<std::uint8_t, ElementCount> shown_{};
    int mode_ = 0;
    bool slotSwitch_ = true;
    // Item types whose first pick-up note was given.
    std::array<std::uint8_t, NotedTypes> noted_{};
    std::array<HudElement*, ElementCount> elements_{};
    ToolbeltGump* toolbelt_ = nullptr;
    int soundTemplate_ = -1;
    std::array<int, SoundCount> soundCategory_{};
    bool flashOn_ = true;
    bool soundsOn_ = true;
};
