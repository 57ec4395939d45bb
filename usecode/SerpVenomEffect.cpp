/*
 * Keeps a venom mark on a character for a limited time and takes its toll at the end. The
 * character constructor sets the mark, run adds up frame steps and calls fail once the duration is
 * reached, and terminate removes the mark and deals the damage. A further dose only moves the end,
 * through extend, and does not touch the time already elapsed.
 */
#include "usecode/SerpVenomEffect.h"

#include "core/SaveFields.h"
#include "npc/NPCRecord.h"
#include "talk/GlobalFlags.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

using namespace savefields;

namespace {
constexpr std::uint32_t poisonDamageBits = 256;
}

SerpVenomEffect::SerpVenomEffect()
{
    setName("SerpVenomEffect");
    procType = type;
}

SerpVenomEffect::SerpVenomEffect(Item* character) : npc_(character)
{
    setName("SerpVenomEffect");
    procType = type;
    addItem(character);
    UsecodeWorld* world = usecodeWorld();
    if (world)
        world->signalHealthGain();
    if (NPCRecord* record = Item::isLive(character) ? getNpcRecord(character->type()) : nullptr)
        record->stateFlags |= venomFlag;
    // Type 0 is the avatar, whose venom is mirrored in a story flag as well as in the record.
    if (Item::isLive(character) && character->type() == 0)
        GlobalFlags::set(avatarVenomFlag, 1);
}

SerpVenomEffect::~SerpVenomEffect()
{
    npc_.release();
}

void SerpVenomEffect::run()
{
    const UsecodeWorld* world = usecodeWorld();
    elapsed_ += world ? world->frameStep() : 0;
    if (elapsed_ >= duration_)
        fail();
}

// ended_ lets the mark and the damage be handled once even if terminate is called again; the base
// class is still called each time.
void SerpVenomEffect::terminate()
{
    if (!ended_) {
        ended_ = true;
        if (UsecodeWorld* world = usecodeWorld())
            world->signalHealthLoss();
        Item* character = npc_.get();
        if (NPCRecord* record = Item::isLive(character) ? getNpcRecord(character->type()) : nullptr) {
            record->stateFlags &= ~venomFlag;
            const UsecodeWorld* world = usecodeWorld();
            const Vector3 at = world ? Vector3::fromPosition(world->position(character)) : Vector3();
            // The cast drops the fraction: 50 hit points lose 7, and 6 or fewer lose none.
            record->receiveDamage(static_cast<int>(0.15f * record->hitPoints), at, 0, poisonDamageBits,
                                  character->type());
        }
        if (Item::isLive(character) && character->type() == 0)
            GlobalFlags::set(avatarVenomFlag, 0);
    }
    ItemProcess::terminate();
}

// With 10 s elapsed of 30 s, a dose gives min(70, 60), so the end moves to 60 s; a second dose at
// that moment gives min(70, 90) and stops at 70 s, 60 s ahead.
void SerpVenomEffect::extend()
{
    const std::uint32_t capped = elapsed_ + maxRemaining_;
    const std::uint32_t added = duration_ + extension_;
    duration_ = capped < added ? capped : added;
}

int SerpVenomEffect::save(std::FILE* file)
{
    const bool written = ItemProcess::save(file) == 1 && writeWord(file, ownVersion) && writeWord(file, npc_.save())
        && writeWord(file, elapsed_) && writeWord(file, extension_) && writeWord(file, duration_)
        && writeWord(file, maxRemaining_);
    return written ? 1 : 0;
}

// The layer is read into locals first, so a short one leaves this class's fields as they were,
// though the base record is already loaded.
int SerpVenomEffect::load(std::FILE* file)
{
    if (ItemProcess::load(file) != 1)
        return 0;
    std::uint32_t version = 0;
    std::uint32_t row = 0;
    std::uint32_t fields[4] = {};
    if (!readWord(file, version) || version != ownVersion || !readWord(file, row) || !readWord(file, fields[0])
        || !readWord(file, fields[1]) || !readWord(file, fields[2]) || !readWord(file, fields[3]))
        return 0;
    npc_.load(row);
    elapsed_ = fields[0];
    extension_ = fields[1];
    duration_ = fields[2];
    maxRemaining_ = fields[3];
    return 1;
}
