#include "ui/InterfaceBar.h"

#include <memory>

#include "core/SaveStream.h"
#include "npc/ArmourTable.h"
#include "npc/WeaponTable.h"
#include "ui/BarElementGump.h"
#include "ui/ToolbeltGump.h"
#include "world/GoldAndArrows.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/Type.h"

namespace {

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

constexpr int FlashRate = 15;
constexpr int NewPartFlashRate = 30;
constexpr int BackpackNewAnimation = 1;
constexpr int BackpackItemAnimation = 2;
constexpr int BackpackGoldAnimation = 3;

bool valid(int n)
{
    return n >= 0 && n < InterfaceBar::ElementCount;
}

} // namespace

InterfaceBar::InterfaceBar()
{
    setAvailable(2, true);
    shown_[2] = 0;
}

InterfaceBar::~InterfaceBar()
{
    closeElements();
}

void InterfaceBar::buildElements(Gump* root)
{
    closeElements();
    if (!root)
        return;
    for (int n = 0; n < ElementCount - 1; ++n) {
        if (n == Toolbelt)
            elements_[n] = new ToolbeltGump(root, Places[n].x, Places[n].y);
        else
            elements_[n] = new BarElementGump(root, n, Places[n].x, Places[n].y);
        applyShown(n);
    }
}

void InterfaceBar::closeElements()
{
    for (BarElementGump*& element : elements_) {
        if (element)
            element->close();
        element = nullptr;
    }
}

void InterfaceBar::reset()
{
    available_.fill(0);
    shown_.fill(0);
    mode_ = 0;
    slotSwitch_ = true;
    noted_.fill(0);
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

Gump* InterfaceBar::getElement(int n) const
{
    return valid(n) ? elements_[n] : nullptr;
}

ToolbeltGump* InterfaceBar::toolbelt() const
{
    return static_cast<ToolbeltGump*>(elements_[Toolbelt]);
}

bool InterfaceBar::modeShows(int n, int mode)
{
    return valid(n) && mode >= 0 && mode < 3 && ModeTable[mode][n];
}

void InterfaceBar::applyShown(int n)
{
    if (BarElementGump* element = elements_[n]) {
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
    shown_[n] = on ? 1 : 0;
    applyShown(n);
}

void InterfaceBar::setAvailable(int n, bool on)
{
    if (!valid(n))
        return;
    const bool wasAvailable = available_[n];
    available_[n] = on ? 1 : 0;
    if (n == Armour || n == Weapon) {
        if (slotSwitch_)
            setShown(n, on);
    } else if (n != 2) {
        setShown(n, on && ModeTable[mode_][n]);
    }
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
            break;
        case 5:
        case 7:
        case Journal:
        case Toolbelt:
            flash(n, NewPartFlashRate);
            break;
        default:
            break;
        }
    }
    if (on && n == 7)
        setAvailable(1, true);
    if (on && n == Journal)
        setAvailable(0, true);
}

int InterfaceBar::setMode(int mode)
{
    const int previous = mode_;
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

void InterfaceBar::flash(int n, int rate, int animation)
{
    if (flashOn_ && valid(n) && elements_[n])
        elements_[n]->flash(rate, animation);
}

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

void InterfaceBar::playPickupSound(const Item* item, bool flashIt)
{
    if (!Item::isLive(item) || !flashIt)
        return;
    const Type* type = Type::get(item->type());
    const bool gold = type && type->baseType == MapItemStore::goldBaseType;
    flash(Backpack, FlashRate, gold ? BackpackGoldAnimation : BackpackItemAnimation);
}

void InterfaceBar::save() const
{
    SaveStream::writeU32(3);
    SaveStream::write(available_.data(), 1, available_.size());
    SaveStream::write(shown_.data(), 1, shown_.size());
    SaveStream::writeI32(mode_);
    const std::uint8_t slotSwitch = slotSwitch_ ? 1 : 0;
    SaveStream::write(&slotSwitch, 1, 1);
    SaveStream::write(noted_.data(), 1, noted_.size());
}

bool InterfaceBar::load()
{
    std::uint32_t version = 0;
    if (!SaveStream::readU32(version) || (version != 2 && version != 3))
        return false;
    std::array<std::uint8_t, ElementCount> available{};
    std::array<std::uint8_t, ElementCount> shown{};
    std::int32_t mode = 0;
    std::uint8_t slotSwitch = slotSwitch_ ? 1 : 0;
    auto noted = std::make_unique<std::array<std::uint8_t, NotedTypes>>();
    if (SaveStream::read(available.data(), 1, available.size()) != available.size() ||
        SaveStream::read(shown.data(), 1, shown.size()) != shown.size() || !SaveStream::readI32(mode) ||
        (version == 3 && SaveStream::read(&slotSwitch, 1, 1) != 1) ||
        SaveStream::read(noted->data(), 1, noted->size()) != noted->size() || mode < 0 || mode > 2)
        return false;
    available_ = available;
    shown_ = shown;
    mode_ = mode;
    slotSwitch_ = slotSwitch != 0;
    noted_ = *noted;
    for (int n = 0; n < ElementCount; ++n)
        applyShown(n);
    return true;
}
