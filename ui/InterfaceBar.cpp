/*
 * Keeps which interface elements the player has and which are on screen, and drives their gumps,
 * flashes and sounds. The available_ and shown_ flags are the lasting state: the gumps can be
 * built, closed and rebuilt around them, and applyShown copies a flag to its gump. A change of
 * availability passes through setAvailable, which applies the display mode or the slot switch,
 * then signals the new part. Saving writes the flags, mode, notes and stacking order, and loading
 * puts them back without the signals.
 */
#include "ui/InterfaceBar.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "Gumps/Gump.h"
#include "core/SaveStream.h"
#include "npc/ArmourTable.h"
#include "npc/WeaponTable.h"
#include "ui/ArmourBarGump.h"
#include "ui/BackpackIconGump.h"
#include "ui/BreathBarGump.h"
#include "ui/CompassGump.h"
#include "ui/HealthBarGump.h"
#include "ui/HudHost.h"
#include "ui/JournalButton.h"
#include "ui/ManaBarGump.h"
#include "ui/SpellbookIconGump.h"
#include "ui/ToolbeltGump.h"
#include "ui/WeaponBarGump.h"
#include "world/GoldAndArrows.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/Type.h"
#include "world/TypeNameManager.h"

namespace {

// Rows are modes and columns are elements. Against mode 0, mode 1 drops elements 3, 4 and 9, while
// mode 2 keeps just element 2. setMode passes over element 2 and the armour and weapon slots,
// whatever their columns say.
constexpr std::uint8_t ModeTable[3][InterfaceBar::ElementCount] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
    {1, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0},
    {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
};

struct Place {
    int x;
    int y;
};
constexpr Place Places[InterfaceBar::ElementCount - 1] = {
    {303, 433}, {-2, 431}, {130, -16}, {-8, -1}, {307, -1}, {-30, 376}, {27, 376}, {556, 376}, {504, 376}, {78, 379},
};

// The elements from the bottom of the stack to its top.
constexpr int StackOrder[] = {InterfaceBar::Toolbelt, InterfaceBar::Compass, InterfaceBar::Backpack,
                              InterfaceBar::Spellbook, InterfaceBar::Journal, InterfaceBar::Armour,
                              InterfaceBar::Weapon, InterfaceBar::Breath, InterfaceBar::Health,
                              InterfaceBar::Mana};

constexpr int FlashRate = 15;
constexpr int NewPartFlashRate = 30;
constexpr int BackpackNewAnimation = 1;
constexpr int BackpackItemAnimation = 2;
constexpr int BackpackGoldAnimation = 3;
constexpr int AlternateAnimation = 1;
constexpr int NoteProperty = 90;

bool valid(int n)
{
    return n >= 0 && n < InterfaceBar::ElementCount;
}

// Any number without a case of its own becomes a journal button, so the caller must stay within
// the elements that have a class here; buildElements stops before the toolbelt, which is not a
// HudElement.
HudElement* makeElement(Gump* root, int n)
{
    const int x = Places[n].x, y = Places[n].y;
    switch (n) {
    case InterfaceBar::Health:
        return new HealthBarGump(root, x, y);
    case InterfaceBar::Mana:
        return new ManaBarGump(root, x, y);
    case InterfaceBar::Breath:
        return new BreathBarGump(root, x, y);
    case InterfaceBar::Armour:
        return new ArmourBarGump(root, x, y);
    case InterfaceBar::Weapon:
        return new WeaponBarGump(root, x, y);
    case InterfaceBar::Compass:
        return new CompassGump(root, x, y);
    case InterfaceBar::Backpack:
        return new BackpackIconGump(root, x, y);
    case InterfaceBar::Spellbook:
        return new SpellbookIconGump(root, x, y);
    default:
        return new JournalButton(root, x, y);
    }
}

// The coin count of a pile as its pile type shows it.
int goldSound(const Item* pile)
{
    switch (coinPileTypeFor(getCoinPileCount(pile))) {
    case 1279:
        return InterfaceBar::GoldSmall;
    case 1280:
    case 1281:
        return InterfaceBar::GoldMedium;
    default:
        return InterfaceBar::GoldLarge;
    }
}

// Both limits are inclusive: 40 is still small, 41 to 100 medium, 101 large.
int volumeSound(int volume)
{
    if (volume <= 40)
        return InterfaceBar::ItemSmall;
    return volume <= 100 ? InterfaceBar::ItemMedium : InterfaceBar::ItemLarge;
}

} // namespace

// The order must match the sound constants: buildElements stores the category of name i at index
// i, and playSound looks it up by constant.
const char* const InterfaceBar::SoundNames[SoundCount] = {
    "Interface - Add Journal Note",   "Interface - Bind Spell",         "Interface - Fanfare",
    "Interface - Get Gold (Small)",   "Interface - Get Gold (Medium)",  "Interface - Get Gold (Large)",
    "Interface - Get Item (Small)",   "Interface - Get Item (Medium)",  "Interface - Get Item (Large)",
    "Interface - Get UI Part (Belt)", "Interface - Get UI Part (Other)", "Interface - Increase Health",
    "Interface - Increase Mana",      "Interface - Decrease Health",    "Interface - Decrease Mana",
};

InterfaceBar::InterfaceBar()
{
    setAvailable(2, true);
    // setAvailable leaves the shown flag of element 2 alone, so it is set here: the element is
    // available from the start but hidden until setShown is called for it.
    shown_[2] = 0;
}

InterfaceBar::~InterfaceBar()
{
    closeElements();
}

void InterfaceBar::buildElements(Gump* root)
{
    const HudHost& host = HudHost::current();
    soundTemplate_ = host.findSoundTemplate(SoundTemplateName);
    for (int i = 0; i < SoundCount; ++i)
        soundCategory_[i] = host.findSoundCategory(SoundNames[i]);
    // Drops the gumps of an earlier build, so that building twice does not leave two sets. With no
    // root the bar ends up without gumps, though its sounds have been looked up.
    closeElements();
    if (!root)
        return;
    for (int n = 0; n < Toolbelt; ++n) {
        elements_[n] = makeElement(root, n);
        // The flags outlive the gumps, so a rebuilt element comes back shown or hidden as it was.
        applyShown(n);
    }
    toolbelt_ = new ToolbeltGump(root, Places[Toolbelt].x, Places[Toolbelt].y);
    applyShown(Toolbelt);
}

void InterfaceBar::closeElements()
{
    for (HudElement*& element : elements_) {
        if (element)
            element->close();
        element = nullptr;
    }
    if (toolbelt_)
        toolbelt_->close();
    toolbelt_ = nullptr;
}

void InterfaceBar::reset()
{
    available_.fill(0);
    shown_.fill(0);
    mode_ = 0;
    slotSwitch_ = true;
    noted_.fill(0);
    // Comes after the flags and mode are cleared, as setAvailable reads both. Clearing the arrays
    // does not touch the gumps, so the loop below brings them into line.
    setAvailable(2, true);
    shown_[2] = 0;
    for (int n = 0; n < ElementCount; ++n)
        applyShown(n);
}

bool InterfaceBar::isAvailable(int n) const
{
    return valid(n) && available_[n];
}

bool InterfaceBar::isShown(int n) const
{
    return valid(n) && shown_[n];
}

HudElement* InterfaceBar::getElement(int n) const
{
    return valid(n) ? elements_[n] : nullptr;
}

ToolbeltGump* InterfaceBar::toolbelt() const
{
    return toolbelt_;
}

bool InterfaceBar::modeShows(int n, int mode)
{
    return valid(n) && mode >= 0 && mode < 3 && ModeTable[mode][n];
}

Gump* InterfaceBar::gumpOf(int n) const
{
    // The toolbelt has its own pointer because it is no HudElement; this gives one look-up for
    // both kinds. The result is null for a number out of range or an element not built.
    return n == Toolbelt ? static_cast<Gump*>(toolbelt_) : valid(n) ? elements_[n] : nullptr;
}

// Restores the order of StackOrder where it can be seen. Going from bottom to top, an element is
// brought to the front when one that belongs below it lies above it and overlaps it. Each raise
// may cover later elements, which are checked afterwards against the new positions. Elements that
// do not overlap are left alone.
void InterfaceBar::keepStacking()
{
    for (std::size_t i = 1; i < std::size(StackOrder); ++i) {
        Gump* upper = gumpOf(StackOrder[i]);
        const int at = upper ? upper->surface.stackPosition() : -1;
        // A negative position means there is nothing to compare: the gump is not built or has no
        // place in the surface stack.
        if (at < 0)
            continue;
        for (std::size_t j = 0; j < i; ++j) {
            const Gump* lower = gumpOf(StackOrder[j]);
            if (lower && lower->surface.stackPosition() > at && lower->rect.overlaps(upper->rect)) {
                upper->surface.bringToFront();
                break;
            }
        }
    }
}

void InterfaceBar::applyShown(int n)
{
    Gump* element = gumpOf(n);
    if (element) {
        if (shown_[n])
            element->show();
        else
            element->hide();
    }
}

void InterfaceBar::setShown(int n, bool on)
{
    if (!valid(n))
        return;
    // The flag is stored even when no gump exists yet; buildElements applies it later.
    shown_[n] = on ? 1 : 0;
    applyShown(n);
}

void InterfaceBar::setAvailable(int n, bool on)
{
    if (!valid(n))
        return;
    const bool wasAvailable = available_[n];
    available_[n] = on ? 1 : 0;
    // Armour and weapon follow the slot switch and not the mode; element 2 follows neither.
    if (n == Armour || n == Weapon) {
        if (slotSwitch_)
            setShown(n, on);
    } else if (n != 2) {
        setShown(n, on && ModeTable[mode_][n]);
    }
    // Signals only the change from missing to available, so granting a part twice stays quiet. It
    // comes after the element is shown because HudElement::flash ignores a hidden one.
    if (on && !wasAvailable && n <= 9) {
        switch (n) {
        case 0:
        case 1:
        case Armour:
        case Weapon:
            flash(n, FlashRate);
            break;
        case Backpack:
            flash(n, NewPartFlashRate, BackpackNewAnimation);
            playSound(GetOtherPart);
            break;
        case Compass:
        case Spellbook:
        case Journal:
            flash(n, NewPartFlashRate);
            playSound(GetOtherPart);
            break;
        case Toolbelt:
            flash(n, NewPartFlashRate);
            playSound(GetBelt);
            break;
        default:
            break;
        }
    }
    // Element 7 brings element 1 with it, and the journal brings element 0. Neither of those
    // brings another, so the recursion ends after one step.
    if (on && n == 7)
        setAvailable(1, true);
    if (on && n == Journal)
        setAvailable(0, true);
}

int InterfaceBar::setMode(int mode)
{
    const int previous = mode_;
    // A mode outside 0 to 2 falls back to 0, which keeps mode_ a valid row of ModeTable. The old
    // mode is returned so that a caller can restore it.
    mode_ = mode < 0 || mode > 2 ? 0 : mode;
    for (int n = 0; n < ElementCount; ++n)
        if (n != 2 && n != Armour && n != Weapon && available_[n])
            setShown(n, ModeTable[mode_][n]);
    return previous;
}

void InterfaceBar::cycleMode()
{
    setMode((mode_ + 1) % 3);
}

bool InterfaceBar::showSlots(bool on)
{
    const bool previous = slotSwitch_;
    bool any = false;
    for (int n : {Armour, Weapon}) {
        if (available_[n]) {
            setShown(n, on);
            any = true;
        }
    }
    // With neither slot available the switch keeps its value, so a call made too early does not
    // decide how the slots appear later.
    if (any)
        slotSwitch_ = on;
    return previous;
}

bool InterfaceBar::toggleSlots()
{
    const bool previous = slotSwitch_;
    if (available_[Armour] || available_[Weapon])
        showSlots(!slotSwitch_);
    return previous;
}

// Does nothing when flashing is turned off or the gump is not built. The toolbelt's flash takes no
// animation number, so animation is dropped for it.
void InterfaceBar::flash(int n, int rate, int animation)
{
    if (flashOn_ && n == Toolbelt && toolbelt_)
        toolbelt_->flash(rate);
    else if (flashOn_ && valid(n) && elements_[n])
        elements_[n]->flash(rate, animation);
}

void InterfaceBar::playSound(int i)
{
    // Ids are negative when the host did not find the name, so a missing template silences
    // everything and a missing category just its own sound.
    if (!soundsOn_ || i < 0 || i >= SoundCount || soundTemplate_ < 0 || soundCategory_[i] < 0)
        return;
    HudHost::current().playTemplate(soundTemplate_, soundCategory_[i]);
}

void InterfaceBar::signalHealthGain()
{
    flash(Health, FlashRate);
    playSound(IncreaseHealth);
}

void InterfaceBar::signalManaGain()
{
    flash(Mana, FlashRate);
    playSound(IncreaseMana);
}

void InterfaceBar::signalHealthLoss()
{
    flash(Health, FlashRate);
    playSound(DecreaseHealth);
}

void InterfaceBar::signalManaLoss()
{
    flash(Mana, FlashRate);
    playSound(DecreaseMana);
}

void InterfaceBar::signalSpellBound()
{
    flash(Spellbook, FlashRate, AlternateAnimation);
    playSound(BindSpell);
}

void InterfaceBar::signalJournalNote()
{
    // Until the journal is available a note gives neither flash nor sound.
    if (!available_[Journal])
        return;
    flash(Journal, FlashRate, AlternateAnimation);
    playSound(AddJournalNote);
}

void InterfaceBar::setMapAvailable(bool on)
{
    setAvailable(Map, on);
    playSound(ItemSmall);
    if (elements_[Backpack])
        elements_[Backpack]->flash(FlashRate, BackpackItemAnimation);
}

// Tells which element an item belongs to, or -1 for none. The fixed types are tested first, then
// armour before weapons. Weapons of class 5 go to the armour slot and those of class 6 to no
// element.
int InterfaceBar::elementForItem(const Item* item)
{
    if (!Item::isLive(item))
        return -1;
    switch (item->type()) {
    case 945:
        return 7;
    case 946:
        return Journal;
    case 5259:
        return Backpack;
    case 5299:
        return 5;
    case 5300:
        return Toolbelt;
    default:
        break;
    }
    if (isArmourType(item->type()))
        return Armour;
    if (isWeaponType(item->type())) {
        const int weaponClass = getWeaponClass(item->type());
        if (weaponClass == 5)
            return Armour;
        if (weaponClass != 6)
            return Weapon;
    }
    return -1;
}

void InterfaceBar::giveNote(int text)
{
    playSound(Fanfare);
    HudHost::current().openSmallPage(text);
}

// Signals a picked-up item, then shows at most one note. Gold returns before the notes are
// considered.
void InterfaceBar::playPickupSound(Item* item, bool flashIt, bool sound)
{
    if (!Item::isLive(item))
        return;
    const Type* type = Type::get(item->type());
    const bool gold = type && type->baseType == MapItemStore::goldBaseType;
    if (gold) {
        if (flashIt)
            flash(Backpack, FlashRate, BackpackGoldAnimation);
        if (sound)
            playSound(goldSound(item));
        return;
    }
    if (flashIt)
        flash(Backpack, FlashRate, BackpackItemAnimation);
    // An item whose type is not found counts as volume 0 and gets the small sound.
    if (sound)
        playSound(volumeSound(type ? type->volume : 0));
    // The item's own note comes before the note of its type and is cleared once given. The type is
    // not marked as noted here, so a later item of the same type can still show the type's note.
    if (const std::int32_t text = item->getProperty(NoteProperty); text != 0) {
        giveNote(text);
        item->setProperty(NoteProperty, 0);
        return;
    }
    const int t = item->type();
    std::int32_t note = -1;
    // The range test must come first, since t indexes noted_. A type without an entry, or with an
    // entry of 0 or less, stays unmarked and is looked up again next time.
    if (t < 0 || t >= NotedTypes || noted_[t] || !typeNameManager || !typeNameManager->getEntryNumber(t, note) || note <= 0)
        return;
    noted_[t] = 1;
    giveNote(note);
}

std::array<std::uint8_t, InterfaceBar::GumpCount> InterfaceBar::gumpOrder() const
{
    std::array<std::uint8_t, GumpCount> order{};
    // The plain numbering 0, 1, 2 and so on is the answer when there is no toolbelt or it has no
    // parent to read the order from.
    for (int n = 0; n < GumpCount; ++n)
        order[n] = static_cast<std::uint8_t>(n);
    const Gump* root = gumpOf(Toolbelt) ? gumpOf(Toolbelt)->parent : nullptr;
    if (!root)
        return order;
    std::size_t next = 0;
    for (const Gump* child = root->children.first(); child && next < order.size(); child = GumpList::after(child))
        if (const int n = numberOf(child); n >= 0)
            order[next++] = static_cast<std::uint8_t>(n);
    return order;
}

int InterfaceBar::numberOf(const Gump* gump) const
{
    // A null gump has to be ruled out, or it would match the first element that is not built.
    for (int n = 0; n < GumpCount; ++n)
        if (gump && gumpOf(n) == gump)
            return n;
    return -1;
}

void InterfaceBar::putInOrder(const std::array<std::uint8_t, GumpCount>& order)
{
    Gump* root = gumpOf(Toolbelt) ? gumpOf(Toolbelt)->parent : nullptr;
    if (!root)
        return;
    // The other children keep their places; the bar's take their places in the order given.
    std::vector<Gump*> sequence;
    // With children 0, X, 1, 2, where X is not part of the bar, and the order 2, 0, 1, the
    // sequence becomes 2, X, 0, 1.
    std::size_t next = 0;
    for (Gump* child = root->children.first(); child; child = GumpList::after(child))
        sequence.push_back(numberOf(child) < 0 ? child : next < order.size() ? gumpOf(order[next++]) : nullptr);
    // Unless as many bar gumps were found as the order has entries, nothing is moved.
    if (next != order.size())
        return;
    // Moving the gumps to the end one after another leaves the list in the sequence's order. The
    // sequence is gathered beforehand because moving would disturb the walk over the children.
    for (Gump* gump : sequence)
        root->children.moveToEnd(gump);
}

void InterfaceBar::save() const
{
    // The version number comes first; load reads the fields in this same order, so a change here
    // needs a new version and a matching branch there.
    SaveStream::writeU32(4);
    SaveStream::write(available_.data(), 1, available_.size());
    SaveStream::write(shown_.data(), 1, shown_.size());
    SaveStream::writeI32(mode_);
    const std::uint8_t slotSwitch = slotSwitch_ ? 1 : 0;
    SaveStream::write(&slotSwitch, 1, 1);
    SaveStream::write(noted_.data(), 1, noted_.size());
    const std::array<std::uint8_t, GumpCount> order = gumpOrder();
    SaveStream::write(order.data(), 1, order.size());
}

bool InterfaceBar::load()
{
    std::uint32_t version = 0;
    if (!SaveStream::readU32(version) || version < 2 || version > 4)
        return false;
    // Everything is read into locals and checked first, so a short or invalid save returns false
    // with the bar unchanged.
    std::array<std::uint8_t, ElementCount> available{};
    std::array<std::uint8_t, ElementCount> shown{};
    std::int32_t mode = 0;
    // Version 2 has no slot switch, so the present value stands in for it, as the present stacking
    // order does for versions below 4.
    std::uint8_t slotSwitch = slotSwitch_ ? 1 : 0;
    auto noted = std::make_unique<std::array<std::uint8_t, NotedTypes>>();
    if (SaveStream::read(available.data(), 1, available.size()) != available.size() ||
        SaveStream::read(shown.data(), 1, shown.size()) != shown.size() || !SaveStream::readI32(mode) ||
        (version >= 3 && SaveStream::read(&slotSwitch, 1, 1) != 1) ||
        SaveStream::read(noted->data(), 1, noted->size()) != noted->size() || mode < 0 || mode > 2)
        return false;
    std::array<std::uint8_t, GumpCount> order = gumpOrder();
    if (version == 4) {
        if (SaveStream::read(order.data(), 1, order.size()) != order.size())
            return false;
        // Sorted, a valid order reads 0, 1, 2 and so on; 0, 0, 2 fails at the second place. A
        // repeated number would make putInOrder place one gump twice and leave another out.
        std::array<std::uint8_t, GumpCount> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        for (int n = 0; n < GumpCount; ++n)
            if (sorted[n] != n)
                return false;
    }
    available_ = available;
    shown_ = shown;
    mode_ = mode;
    slotSwitch_ = slotSwitch != 0;
    noted_ = *noted;
    // The flags are applied directly and not through setAvailable, so loading neither flashes the
    // parts nor plays their sounds.
    for (int n = 0; n < ElementCount; ++n)
        applyShown(n);
    putInOrder(order);
    return true;
}
