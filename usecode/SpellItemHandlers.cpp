/*
 * Handles the use of magical items and of one that breaks apart. The two spell handlers find a
 * spell number, from the scroll's type or from the item's property, and hand it to the world with
 * flags telling whether a belt key was used. The other two start a vision or replace the item with
 * pieces.
 */
#include "usecode/SpellItemHandlers.h"

#include "core/Matrix34.h"
#include "core/Quaternion.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeWorld.h"
#include "usecode/crystalBallEffect.h"
#include "world/Item.h"
#include "world/UsecodeArgs.h"

namespace {

constexpr int SpellProperty = 20;
constexpr int KeyUseProperty = 113;
constexpr int NoSpell = 48;
constexpr int LastItemSpell = 45;
constexpr int PieceType = 643;
const Vector3 pieceFall(0.0f, 0.0f, -1.0f);

struct Piece {
    Vector3 offset;
    Quaternion orientation;
};

// Offsets and orientations are relative to the unbroken item, so they must be turned with it
// before use.
const Piece pieces[3] = {
    {Vector3(-26.0f, -8.0f, -6.0f), Quaternion(-0.174835f, -0.652557f, 0.190796f, -0.712128f)},
    {Vector3(25.0f, 34.0f, -2.0f), Quaternion(0.128845f, -0.704926f, -0.0554504f, 0.695251f)},
    {Vector3(18.0f, 2.0f, -17.0f), Quaternion(-0.122772f, -0.664459f, 0.241821f, -0.69635f)},
};

bool usedFromBeltKey(const UsecodeWorld& world, const Item* item)
{
    return world.getProperty(item, KeyUseProperty) == 1;
}

} // namespace

void useCrystalBall(UsecodeArgs* args)
{
    if (Item* ball = args->item.get(); Item::isLive(ball))
        new crystalBallEffect(ball);
}

void useSpellScroll(UsecodeArgs* args)
{
    Item* scroll = args->item.get();
    UsecodeWorld* world = usecodeWorld();
    if (!Item::isLive(scroll) || !world)
        return;
    const int spell = world->spellForScrollType(scroll->type());
    if (spell == NoSpell)
        return;
    world->readyAvatarSpell(spell, usedFromBeltKey(*world, scroll) ? 3 : 1);
    world->setCastSource(scroll);
}

void useSpellItem(UsecodeArgs* args)
{
    Item* item = args->item.get();
    UsecodeWorld* world = usecodeWorld();
    if (!Item::isLive(item) || !world)
        return;
    // The spell number is the high half of property 20.
    const int spell = int(std::uint32_t(world->getProperty(item, SpellProperty)) >> 16);
    // A property of 0x002D0000 gives 45, the last spell accepted; 0x002E0000 gives 46 and is
    // ignored. Shifting as unsigned turns a negative property into 32768 or more, which is refused
    // too.
    if (spell <= 0 || spell > LastItemSpell)
        return;
    world->readyAvatarSpell(spell, usedFromBeltKey(*world, item) ? 2 : 0);
}

void useBreakApart(UsecodeArgs* args)
{
    Item* item = args->item.get();
    UsecodeWorld* world = usecodeWorld();
    if (!Item::isLive(item) || !world || item->isCompact())
        return;
    const Vector3 at = Vector3::fromPosition(world->position(item));
    const Quaternion turn = world->orientation(item);
    const Matrix34 rotation = turn.toMatrix();
    for (const Piece& piece : pieces) {
        Vector3 offset;
        rotation.transform(piece.offset, offset);
        // The offset is turned by the item's rotation and the piece's orientation combined with
        // it, so the pieces keep their arrangement whichever way the item faced.
        Item* made = world->createItem(PieceType, WorldPoint(at + offset), Quaternion::product(turn, piece.orientation), 0);
        if (made)
            world->launch(made, pieceFall);
    }
    // The trigger runs from the item itself: it goes only after its trigger has run.
    if (triggerSystem)
        triggerSystem->triggerItem(item, 0, 0);
    // The handle is asked again because the trigger may itself have removed the item; the earlier
    // pointer must not be relied on after it.
    if (Item::isLive(args->item.get()))
        world->destroyItem(args->item.get());
}
