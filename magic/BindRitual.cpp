/*
 * Carries a spell-binding ritual from its setting to its reward as a process in steps. The
 * constructor gathers the items around the circle and ends the process if the setting is not
 * right. After that run advances state_: it asks for the words, checks them, waits for two effects
 * in turn and then teaches the spell. Items are kept as handles and looked up again at each step,
 * since they may disappear while the ritual waits. Both failure and success leave through fail, so
 * termination alone does not tell whether the spell was learnt.
 */
#include "magic/BindRitual.h"

#include "core/CrashBox.h"
#include "magic/SpellEffectStarter.h"
#include "magic/SpellTable.h"
#include "npc/NPCRecord.h"
#include "talk/ConversationLine.h"
#include "talk/LineTranslation.h"
#include "talk/TalkWorld.h"
#include "usecode/AreaDamage.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemProcessLookup.h"
#include "world/Type.h"
#include "world/UsecodeArgs.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// The number that goes with it picks the stage: 2 on the avatar after the right words, 3 from the
// avatar to the circle, 4 at the binding, and 5 to each used reagent and the scroll.
constexpr int BindEffect = 38;
constexpr std::uint32_t ColdDamage = 0x80;
constexpr int ClosedCircleText = 238;
constexpr int WrongWordsText = 271;
constexpr int PromptText = 16;
constexpr int FollowItem = 1;
constexpr int FieldWidth = 128;  // pixels
constexpr std::uint32_t ItemsAndNpcs = 0x3;

const SpellTable& spellTable()
{
    static const SpellTable table;
    return table;
}

// An item whose type has no record gives -1, which matches neither the reagent base nor the scroll
// base.
int baseTypeOf(const Item* item)
{
    const Type* type = Type::get(item->type());
    return type ? type->baseType : -1;
}

// Falls back to the English words when there is no line or the line has no text, so english must
// not be null.
std::string text(int number, const char* english)
{
    const auto line = translateLineByNumber(number, english);
    return line && line->getText() ? line->getText() : english;
}

void say(Item* item, int number, const char* english, int seconds)
{
    if (UsecodeWorld* world = usecodeWorld())
        world->showItemMessage(item, text(number, english).c_str(), seconds, true);
}

const int noParameters[4] = {-1, -1, -1, -1};

} // namespace

// The name is set first because the search for a running ritual goes by name, and this process has
// to be found by later ones. The search skips the process itself, as it may already be listed on
// the item.
BindRitual::BindRitual(Item* ritualItem) : ritualItem_(ritualItem)
{
    setName("BindRitual");
    procType = 0;
    for (ItemProcess* p = findItemProcess(ritualItem, -1); p; p = findNextItemProcess(ritualItem, -1)) {
        if (p != this && strcasecmp(p->getName(), "BindRitual") == 0) {
            fail();
            return;
        }
    }
    setup();
    // Never saved: saving waits for the ritual's end, so that no save and load drops it half-way.
    if (!hasFlag(FlagTerminated))
        savingHold_.take();
}

BindRitual::~BindRitual()
{
    ritualItem_.release();
    for (ItemHandle& candle : candles_)
        candle.release();
    for (ItemHandle& reagent : reagents_)
        reagent.release();
    scrollItem_.release();
    effectItem_.release();
}

// Everything is gathered in one pass and judged afterwards, because the items come in no order
// that could be relied on. An unfit setting ends the process here, before the player is asked for
// anything.
void BindRitual::setup()
{
    Item* ritual = ritualItem_.get();
    UsecodeWorld* world = usecodeWorld();
    if (!Item::isLive(ritual) || !world) {
        fail();
        return;
    }
    addItem(ritual);
    candleCount_ = 0;
    reagentMask_ = 0;
    state_ = 0;
    answer_[0] = 0;
    std::vector<Item*> near;
    // The cast of -1 gives the largest size_t, which means no limit on the number of items
    // collected.
    world->collectInSquare(Vector3::fromPosition(world->position(ritual)), Reach, near, static_cast<std::size_t>(-1));
    for (Item* item : near) {
        if (!Item::isLive(item) || item == ritual)
            continue;
        const int base = baseTypeOf(item);
        if (item->type() == CandleType && (item->flags() & LitFlag)) {
            // Lit candles beyond the fifth are ignored: they neither overflow the array nor spoil
            // the ritual.
            if (candleCount_ < Candles)
                candles_[candleCount_++] = ItemHandle(item);
        } else if (base == ReagentBase) {
            // Type 2194 is in slot 2 and sets bit 4 of the mask. A second reagent of the same type
            // replaces the handle but leaves the mask as it was, so one of each kind is kept.
            for (int slot = 0; slot < 8; ++slot)
                if (ReagentTypes[slot] == item->type()) {
                    reagents_[slot] = ItemHandle(item);
                    reagentMask_ |= 1u << slot;
                }
        } else if (base == ScrollBase) {
            // With several scrolls in reach the last one found decides the spell. A scroll whose
            // spell is outside 1 to 46 ends the ritual at once.
            spell_ = SpellTable::spellIdFromItemType(item->type());
            if (spell_ < 1 || spell_ > 46) {
                fail();
                return;
            }
            scrollItem_ = ItemHandle(item);
            spellCircle_ = SpellTable::circle(spell_);
            avatarCircle_ = NPCRecord::getSpellCircle();
        }
    }
    // Without a scroll spell_ is still 0, so the lower bound also covers a missing scroll.
    if (candleCount_ != Candles || spell_ < 1 || spell_ > 46) {
        fail();
        return;
    }
    if (avatarCircle_ < spellCircle_) {
        say(ritual, ClosedCircleText, "That spell circle has not been opened.", 5);
        fail();
        return;
    }
    const SpellInfo* info = spellTable().get(spell_);
    neededReagents_ = info ? info->reagents : 0;
    // Only missing reagents matter; extra ones are allowed. If the spell needs mask 5 and the mask
    // found is 1, bit 2 is missing, so the candles are doused and the ritual ends.
    for (int bit = 0; bit < 8; ++bit)
        if ((neededReagents_ & (1u << bit)) && !(reagentMask_ & (1u << bit))) {
            douseCandles();
            fail();
        }
}

// Sends each remaining candle a cold damage event and leaves the rest to the candle's own usecode;
// the lit flag is not touched here.
void BindRitual::douseCandles()
{
    for (ItemHandle& candle : candles_)
        if (Item* item = candle.get())
            sendUsecodeEvent(item, usecodeEvent::Damage, nullptr, 0, ColdDamage);
}

// The handle is tested rather than the pointer, because run later waits on this same handle until
// it no longer finds the item.
bool BindRitual::keepEffect(Item* effect)
{
    effectItem_ = ItemHandle(effect);
    if (!effectItem_.get()) {
        fail();
        return false;
    }
    return true;
}

// The entry is given pointers to promptText_ and answer_, which is why both are members: they must
// outlive this call while the ritual waits. state_ moves on only once there is an entry to wait
// for.
void BindRitual::ask(Item* ritual)
{
    const SpellInfo* info = spellTable().get(spell_);
    logMessage("ritual: bind spell %d prompt \"%s\"", spell_, info ? info->incantation.c_str() : "");
    promptText_ = text(PromptText, "Enter the incantation.");
    TalkWorld& talk = TalkWorld::get();
    Process* entry = talk.showTextEntry
                         ? talk.showTextEntry(ritual, promptText_.c_str(), answer_, AnswerLimit, FieldWidth, FollowItem)
                         : nullptr;
    if (!entry) {
        logMessage("ritual: bind spell %d has no text entry; the ritual ends", spell_);
        fail();
        return;
    }
    waitFor(entry);
    state_ = 1;
}

void BindRitual::check(Item* ritual)
{
    promptText_.clear();
    // answer_ has AnswerLimit + 1 characters, so index 128 is the last one. The terminator is set
    // here so that the comparison stops inside the buffer however the entry filled it.
    answer_[AnswerLimit] = 0;
    const SpellInfo* info = spellTable().get(spell_);
    // Case does not matter, but spaces and punctuation do. A spell without table data counts as
    // wrong words.
    if (!info || strcasecmp(answer_, info->incantation.c_str()) != 0) {
        logMessage("ritual: bind spell %d wrong", spell_);
        say(ritual, WrongWordsText, "Incorrect Incantation", 2);
        UsecodeWorld* world = usecodeWorld();
        // Wrong words strike items and NPCs within Reach of the circle with cold; the ritual then
        // ends, so another try needs a new one.
        applyAreaDamage(static_cast<int>(Reach), 0, Vector3::fromPosition(world->position(ritual)), ColdDamage,
                        ritualItem_, ItemsAndNpcs);
        fail();
        return;
    }
    UsecodeWorld* world = usecodeWorld();
    Item* avatar = world->avatar();
    if (!avatar || !keepEffect(SpellEffectStarter::atItem(BindEffect, 2, avatar, noParameters)))
        return fail();
    state_ = 2;
}

void BindRitual::bind(Item* ritual, Item* avatar)
{
    SpellEffectStarter::itemToItem(BindEffect, 4, avatar, ritual, noParameters);
    NPCRecord* record = getNpcRecord(0);
    if (record) {
        record->learnSpell(spell_);
        // Four spell numbers make a circle, capped at HighestCircle: spell 10 gives 2, and spell
        // 46 gives 11, which becomes 8. The record is only ever raised, so binding a low spell
        // does not take away a higher circle.
        const int circle = std::min(spell_ / 4, HighestCircle);
        if (circle > record->highestSpellCircle())
            record->setHighestSpellCircle(circle);
    }
    // Only the reagents the spell needs are used, not the others found nearby. The handles are
    // looked up again because an item may have gone since the setup.
    for (int slot = 0; slot < 8; ++slot)
        if ((neededReagents_ & (1u << slot)))
            if (Item* reagent = reagents_[slot].get())
                SpellEffectStarter::itemToItem(BindEffect, 5, avatar, reagent, noParameters);
    if (Item* scroll = scrollItem_.get())
        SpellEffectStarter::itemToItem(BindEffect, 5, avatar, scroll, noParameters);
    usecodeWorld()->signalSpellBound();
    logMessage("ritual: bind spell %d learnt, circle %d", spell_, record ? record->highestSpellCircle() : 0);
    fail();
}

// Circle and world are checked again on each call, which lets the step methods use them without a
// test of their own.
void BindRitual::run()
{
    Item* ritual = ritualItem_.get();
    UsecodeWorld* world = usecodeWorld();
    if (!Item::isLive(ritual) || !world) {
        fail();
        return;
    }
    Item* avatar = world->avatar();
    switch (state_) {
    case 0:
        ask(ritual);
        return;
    case 1:
        check(ritual);
        return;
    case 2:
        // While the effect's item exists the step returns without changing state_, so the next
        // call tests it again. State 3 waits in the same way.
        if (effectItem_.get())
            return;
        if (!avatar || !keepEffect(SpellEffectStarter::itemToItem(BindEffect, 3, avatar, ritual, noParameters)))
            return fail();
        douseCandles();
        state_ = 3;
        return;
    default:
        if (effectItem_.get())
            return;
        if (!avatar)
            return fail();
        bind(ritual, avatar);
    }
}
