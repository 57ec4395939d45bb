/*
 * Records the use of three artefacts near an altar as bits of one altar property, then runs the
 * mantra prompt that completes the quest stage. The handlers at the end pass their item through
 * announce and mark, and mark creates the ritual process once the property holds all the bits. The
 * process is a small state machine: run opens a text entry and waits for it, then checks the
 * answer and starts a glow, then sets DoneFlag and uses the altar. Progress between two uses lives
 * in the altar's property and the global flags, so each use can be handled on its own.
 */
#include "usecode/SpiritualityRitual.h"

#include "effects/PoofEmitter.h"
#include "effects/WorldEffects.h"
#include "talk/ConversationLine.h"
#include "talk/GlobalFlags.h"
#include "talk/LineTranslation.h"
#include "talk/TalkWorld.h"
#include "talk/dialogues/ShrineSpiritualityConversationProcess.h"
#include "usecode/LightSources.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemDistance.h"
#include "world/UsecodeArgs.h"

#include <strings.h>

namespace {

constexpr int MarkEffect = 142;
constexpr int FollowItem = 1;
constexpr int FieldWidth = 128;  // pixels
constexpr std::uint32_t FireDamage = 0x40;
constexpr std::uint32_t ColdDamage = 0x80;
constexpr std::uint32_t LightningDamage = 0x400;

// One row per artefact: number is the translation line of message, mark its bit in MarksProperty,
// and parameter the first of the four values given to the mark effect.
struct Artefact {
    int number;
    const char* message;
    std::int32_t mark;
    int parameter;
};

// The three marks must be different bits that together make AllMarks: 0x2 | 0x4 | 0x1 = 0x7.
constexpr Artefact bookOfTruth{266, "You read the Book of Truth.", 0x2, 5};
constexpr Artefact candleOfLove{267, "You light the Candle of Love.", 0x4, 3};
constexpr Artefact bellOfCourage{268, "You ring the Bell of Courage.", 0x1, 1};

// Falls back to the English text when the line has no translation. The result is a string of its
// own, so it doesn't depend on the translated line staying alive.
std::string text(int number, const char* english)
{
    const auto line = translateLineByNumber(number, english);
    return line && line->getText() ? line->getText() : english;
}

void announce(Item* artefact, const Artefact& row)
{
    if (UsecodeWorld* world = usecodeWorld())
        world->showItemMessage(artefact, text(row.number, row.message).c_str(), 5, true);
}

// Checks the user but not the altar, so the caller must pass a live altar. The limit itself is
// excluded: a distance of exactly 400 is not near.
bool near(Item* user, Item* altar)
{
    UsecodeWorld* world = usecodeWorld();
    return world && Item::isLive(user) &&
           distanceFromPosition(world->position(altar), Vector3::fromPosition(world->position(user))) <
               SpiritualityRitual::Reach;
}

// The altar's mark for the artefact used by user, and the ritual once all three are marked.
void mark(Item* artefact, Item* user, const Artefact& row)
{
    UsecodeWorld* world = usecodeWorld();
    if (!world || !GlobalFlags::get(SpiritualityRitual::OpenFlag))
        return;
    Item* altar = world->npcItem(SpiritualityRitual::AltarNpc);
    if (!Item::isLive(altar))
        return;
    const std::int32_t marks = world->getProperty(altar, SpiritualityRitual::MarksProperty);
    if (near(user, altar) && !GlobalFlags::get(SpiritualityRitual::DoneFlag)) {
        // The OR keeps the marks already made, so the order of the artefacts doesn't matter and
        // using one twice changes nothing.
        world->setProperty(altar, SpiritualityRitual::MarksProperty, marks | row.mark);
        const int parameters[4] = {row.parameter, -1, -1, -1};
        createSpellEffectItemToItem(MarkEffect, 3, artefact, altar, parameters);
    }
    // Read again so that the mark just made counts: 0x3 from the book and the bell becomes 0x7
    // with the candle's 0x4.
    const std::int32_t now = world->getProperty(altar, SpiritualityRitual::MarksProperty);
    if ((now & SpiritualityRitual::AllMarks) == SpiritualityRitual::AllMarks)
        new SpiritualityRitual(user, altar);
}

void useArtefact(UsecodeArgs* args, const Artefact& row)
{
    Item* artefact = args->item.get();
    if (!Item::isLive(artefact))
        return;
    announce(artefact, row);
    mark(artefact, args->other.get(), row);
}

} // namespace

SpiritualityRitual::SpiritualityRitual(Item* user, Item* altar) : user_(user), altar_(altar)
{
    setName("SpiritReturn");
    procType = 0;
    setRunMask(63);
}

SpiritualityRitual::~SpiritualityRitual()
{
    user_.release();
    altar_.release();
    effectItem_.release();
}

void SpiritualityRitual::run()
{
    UsecodeWorld* world = usecodeWorld();
    Item* altar = altar_.get();
    if (!world || !Item::isLive(altar)) {
        fail();
        return;
    }
    switch (state_) {
    case 0: {
        // Kept in a member because the entry gets a bare pointer to it and is still at work after
        // run returns; answer_ is a member for the same reason.
        promptText_ = text(15, "Enter the mantra of spirituality.");
        TalkWorld& talk = TalkWorld::get();
        Process* entry = talk.showTextEntry ? talk.showTextEntry(world->avatar(), promptText_.c_str(), answer_,
                                                                 AnswerLimit, FieldWidth, FollowItem)
                                            : nullptr;
        if (!entry) {
            fail();
            return;
        }
        waitFor(entry);
        state_ = 1;
        return;
    }
    case 1: {
        promptText_.clear();
        // The buffer has one byte more than AnswerLimit, so this ends even a full answer before it
        // is compared. The comparison ignores case.
        answer_[AnswerLimit] = 0;
        if (strcasecmp(answer_, ShrineSpiritualityConversationProcess::shrine.mantra) != 0) {
            // All three artefacts must be used again after a wrong answer.
            world->setProperty(altar, MarksProperty, 0);
            fail();
            return;
        }
        const int none[4] = {-1, -1, -1, -1};
        PoofEmitter* glow = createSpellEffectAtItem(MarkEffect, 5, altar, none);
        if (!glow) {
            fail();
            return;
        }
        effectItem_ = glow->item;
        state_ = 2;
        return;
    }
    // Reached in state 2, on a later run than the one that made the glow. DoneFlag is set before
    // the altar is used, so whatever that use starts already finds the stage closed. fail ends the
    // process here after success too.
    default:
        GlobalFlags::set(DoneFlag, 1);
        if (Item* user = user_.get())
            altar->use(user);
        fail();
    }
}

void readBookOfTruth(UsecodeArgs* args)
{
    useArtefact(args, bookOfTruth);
}

void ringBellOfCourage(UsecodeArgs* args)
{
    useArtefact(args, bellOfCourage);
}

void lightCandleOfLove(UsecodeArgs* args)
{
    Item* candle = args->item.get();
    UsecodeWorld* world = usecodeWorld();
    if (!Item::isLive(candle) || !world)
        return;
    if (args->value & (FireDamage | ColdDamage | LightningDamage)) {
        // The handler works on a copy, which keeps its changes out of the caller's arguments. Cold
        // damage stops after it; fire and lightning go on to the mark, as does a use with none of
        // the three bits.
        UsecodeArgs light = *args;
        lightDamageHandler(&light);
        if (args->value & ColdDamage)
            return;
    }
    // The avatar counts as the user here, whatever args->other holds.
    Item* avatar = world->avatar();
    Item* altar = world->npcItem(SpiritualityRitual::AltarNpc);
    if (!Item::isLive(altar) || !Item::isLive(avatar) ||
        distanceFromPosition(world->position(altar), Vector3::fromPosition(world->position(avatar))) >
            SpiritualityRitual::Reach)
        return;
    announce(candle, candleOfLove);
    mark(candle, avatar, candleOfLove);
}
