/*
 * Turns the effect type in an equipped item's weapon row into world effects, attached models, a
 * torch process or a mana boost, and undoes them when the item leaves its slot. A bitmask per
 * record, kept outside the stored struct, remembers which slots have a running effect, so starting
 * twice or stopping twice changes nothing. The record's two effect fields hold either world effect
 * ids or attachment instances, and only the effect type tells which, so a stop must see the same
 * item and slot as its start. World effects and torches go through a replaceable port of
 * functions. After a load, the resume methods rebuild the bitmask without raising mana again.
 */
#include "npc/NPCRecord.h"

#include "core/CrashBox.h"
#include "core/Random.h"
#include "core/RegistryManager.h"
#include "effects/Poof.h"
#include "effects/PoofEmitter.h"
#include "effects/WorldEffects.h"
#include "npc/AvatarTorch.h"
#include "npc/NpcHudSignal.h"
#include "npc/WeaponTable.h"
#include "world/Item.h"
#include "world/ItemProcess.h"
#include "world/ItemProcessLookup.h"
#include "world/Type.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace {

constexpr int WeaponHand = 1;
constexpr int ManaEffectAmount = 5;
constexpr int TorchProcType = 212;
constexpr int MagicModel = 5003;
constexpr int MagicGlowModel = 5684;
constexpr RegistryName MagicNode = "NODE_MAGIC1";

enum EffectType {
    FlameAura = 1,
    FrostAura = 2,
    SparkBurst = 3,
    MagicModels = 4,
    MagicModelWithGlow = 5,
    DustBurst = 6,
    ManaBoost = 8,
    TorchLit = 10,
    Torch = 11,
};

std::uint32_t effectId(PoofEmitter* emitter)
{
    return emitter ? static_cast<std::uint32_t>(emitter->getEffectId()) : 0;
}

std::uint32_t factoryAtItem(int effect, Item* at, const float parameters[12])
{
    return effectId(createWorldEffectAtItem(effect, 0, at, parameters));
}

std::uint32_t factoryAtPoint(int effect, const Vector3& at, const float parameters[12])
{
    return effectId(createWorldEffectAtPoint(effect, 0, at, parameters));
}

// Id 0 means that no effect was made, so a start that failed can be stopped without harm.
void stopInParticleSystem(std::uint32_t effectId)
{
    if (effectId != 0 && Poof::exists())
        Poof::stopEffect(static_cast<int>(effectId), false);
}

// Per record, bit n set while the effect of slot n runs.
std::array<std::uint8_t, NPCRecord::tableSize> runningEffects{};

// Null for a record outside npcTable, such as a local copy; callers then treat it as having no
// effects. The byte has room for slots 0 to 6: effects in slots 1 and 3 give 2 + 8 = 10.
std::uint8_t* runningOf(const NPCRecord& record)
{
    const int index = record.getIndex();
    return index >= 0 && index < NPCRecord::tableSize ? &runningEffects[static_cast<std::size_t>(index)] : nullptr;
}

void lightAvatarTorch(Item* bearer, Item* torch, int node)
{
    (new AvatarTorch)->light(ItemHandle(bearer), ItemHandle(torch), node);
}

// A process of another class is left untouched here; stopEquipEffect terminates it afterwards in
// either case.
void putOutAvatarTorch(ItemProcess& process)
{
    if (auto* torch = dynamic_cast<AvatarTorch*>(&process))
        torch->putOut();
}

const NPCRecord::EquipEffectPort defaultPort{factoryAtItem, factoryAtPoint, stopInParticleSystem, lightAvatarTorch,
                                             putOutAvatarTorch};
NPCRecord::EquipEffectPort port = defaultPort;

// The effect type of the item's weapon row; -1 for an item without one. A lit torch that shows a
// flame on its own (10) is handled as a torch.
int equipEffectOf(const Item* item)
{
    WeaponRecord row;
    if (!item || !getWeaponRecord(item->type(), row))
        return -1;
    // Since 10 becomes 11 here, the switches below need only the Torch case.
    return row.equipEffect == TorchLit ? Torch : row.equipEffect;
}

// Twelve parameter words, the first ones given and the rest -1.0.
struct Words {
    float values[12];
    // Takes at most twelve values, as the copy is not bounded. Words{4493, 20} gives 4493, 20 and
    // then ten times -1. Callers pass the array of a temporary, which ends with the full call
    // expression, so a port function must copy what it wants to keep.
    Words(std::initializer_list<float> given)
    {
        std::fill(std::begin(values), std::end(values), -1.0f);
        std::copy(given.begin(), given.end(), values);
    }
};

Vector3 placeOf(Item& item)
{
    return Vector3::fromPosition(item.getWorldPosition());
}

// Number 0 counts as not registered and becomes -1, as does a missing registry.
int magicNode()
{
    const int number = registryManager ? registryManager->getNumber(MagicNode) : 0;
    return number != 0 ? number : -1;
}

} // namespace

// Null members are filled from the defaults, so passing an empty EquipEffectPort restores all of
// them and the calls through the port need no fallback of their own.
void NPCRecord::setEquipEffectPort(const EquipEffectPort& replacement)
{
    port.worldEffectAtItem = replacement.worldEffectAtItem ? replacement.worldEffectAtItem : defaultPort.worldEffectAtItem;
    port.worldEffectAtPoint =
        replacement.worldEffectAtPoint ? replacement.worldEffectAtPoint : defaultPort.worldEffectAtPoint;
    port.stopWorldEffect = replacement.stopWorldEffect ? replacement.stopWorldEffect : defaultPort.stopWorldEffect;
    port.lightTorch = replacement.lightTorch ? replacement.lightTorch : defaultPort.lightTorch;
    port.putOutTorch = replacement.putOutTorch ? replacement.putOutTorch : defaultPort.putOutTorch;
}

const NPCRecord::EquipEffectPort& NPCRecord::equipEffectPort()
{
    return port;
}

bool NPCRecord::equipEffectRunning(int slot) const
{
    const std::uint8_t* running = runningOf(*this);
    return running && slot >= 0 && slot < equipmentSlots && (*running >> slot & 1);
}

// Clears only the bit. Raised mana maxima, attached models and a torch process stay as they are;
// stopEquipEffect is the way to undo them.
void NPCRecord::forgetEquipEffect(int slot)
{
    if (std::uint8_t* running = runningOf(*this); running && slot >= 0 && slot < equipmentSlots)
        *running = static_cast<std::uint8_t>(*running & ~(1u << slot));
}

void NPCRecord::forgetEquipEffects()
{
    if (std::uint8_t* running = runningOf(*this))
        *running = 0;
}

void NPCRecord::resumeEquipEffects()
{
    std::uint8_t* running = runningOf(*this);
    if (!running)
        return;
    *running = 0;
    // Goes by the stored offsets alone, without looking up items, so it also works before the
    // items can be resolved. Bits set for other NPCs have no effect, because start and stop refuse
    // every record but the avatar's.
    for (int slot = 0; slot < equipmentSlots; ++slot)
        if (slot != quiverSlot && equipment[slot] != 0)
            *running = static_cast<std::uint8_t>(*running | 1u << slot);
}

void NPCRecord::resumeEquipEffect(int slot, Item* item)
{
    std::uint8_t* running = runningOf(*this);
    const int effect = equipEffectOf(item);
    if (!running || getIndex() != 0 || effect < 0 || slot < 0 || slot >= equipmentSlots)
        return;
    *running = static_cast<std::uint8_t>(*running | 1u << slot);
    // Only these two types hang models under the magic node. For type 5 the secondary field
    // belongs to a world effect, not to an attachment, and is therefore left alone.
    if (slot != WeaponHand || (effect != MagicModels && effect != MagicModelWithGlow))
        return;
    const int node = magicNode();
    equipEffectPrimary = attachTypeModel(MagicModel, node, 1.0f);
    if (effect == MagicModels)
        equipEffectSecondary = attachTypeModel(MagicGlowModel, node, 1.0f);
}

// The equipment offsets stay, so the items remain equipped and their effects can be started again
// later. A slot without a live item has no weapon row to consult, so only its bit is cleared.
void NPCRecord::removeEquipEffects()
{
    for (int slot = 0; slot < equipmentSlots; ++slot) {
        if (slot == quiverSlot)
            continue;
        if (Item* item = getEquipped(slot))
            stopEquipEffect(slot, item);
        else
            forgetEquipEffect(slot);
    }
}

// Only the avatar's weapons have equipping effects, each started once until it is stopped. The
// mana effect changes the record alone; the others need the avatar's item in the world.
void NPCRecord::startEquipEffect(int slot, Item* item)
{
    const int effect = equipEffectOf(item);
    std::uint8_t* running = runningOf(*this);
    if (getIndex() != 0 || effect < 0 || !running || slot < 0 || slot >= equipmentSlots || (*running >> slot & 1))
        return;
    // Handled before the avatar's item is looked up, so the boost also works while the avatar has
    // no live world item.
    if (effect == ManaBoost) {
        // Only the maxima rise: putting the item on again does not refill mana.
        *running = static_cast<std::uint8_t>(*running | 1u << slot);
        // The sum is an int, so it cannot wrap before the cap: 65533 + 5 is 65538 and is stored as
        // 65535.
        maxMana = static_cast<std::uint16_t>(std::min(maxMana + ManaEffectAmount, 0xFFFF));
        baseMaxMana = static_cast<std::uint16_t>(std::min(baseMaxMana + ManaEffectAmount, 0xFFFF));
        NpcHud::signalFor(*this, NpcHudSignal::ManaGain);
        return;
    }
    Item* avatar = getItem();
    // Returning before the bit is set lets a later call start the effect once the item is live.
    if (!Item::isLive(avatar))
        return;
    *running = static_cast<std::uint8_t>(*running | 1u << slot);
    // The bit is set in any slot, even where nothing is shown; stopEquipEffect applies the same
    // hand test, so both sides agree on whether the effect fields are in use.
    const bool inHand = slot == WeaponHand;
    switch (effect) {
    case FlameAura:
        if (inHand)
            equipEffectPrimary = port.worldEffectAtItem(6, avatar, Words{4493.0f, 20.0f}.values);
        break;
    case FrostAura:
        if (inHand)
            equipEffectPrimary = port.worldEffectAtItem(6, avatar, Words{5435.0f, 30.0f}.values);
        break;
    case SparkBurst:
        if (inHand) {
            const float count = static_cast<float>(randomInRange(5, 7));
            // The id is dropped, so this effect cannot be stopped later and stopEquipEffect does
            // nothing for it. The same holds for DustBurst.
            port.worldEffectAtPoint(30, placeOf(*avatar), Words{2.0f, 20.0f, count, 1.0f, 64.0f}.values);
        }
        break;
    case MagicModels:
        if (inHand) {
            const int node = magicNode();
            equipEffectPrimary = attachTypeModel(MagicModel, node, 1.0f);
            equipEffectSecondary = attachTypeModel(MagicGlowModel, node, 1.0f);
        }
        break;
    case MagicModelWithGlow:
        if (inHand) {
            const int node = magicNode();
            equipEffectPrimary = attachTypeModel(MagicModel, node, 1.0f);
            const Type* model = Type::get(MagicModel);
            const float appearance = model ? static_cast<float>(model->defaultAppearance) : 0.0f;
            // Here the secondary field takes a world effect id, unlike MagicModels, where it takes
            // an attachment instance.
            equipEffectSecondary = port.worldEffectAtItem(
                1009, avatar, Words{appearance, 0.5f, 4526.0f, static_cast<float>(node)}.values);
        }
        break;
    case DustBurst:
        if (inHand)
            port.worldEffectAtPoint(14, placeOf(*avatar), Words{3.0f, 2.0f, 64.0f}.values);
        break;
    case Torch:
        // Earlier torch processes on the avatar end first, so that findItemProcess meets the new
        // one when the torch is stopped.
        killItemProcesses(avatar, TorchProcType);
        if (port.lightTorch)
            port.lightTorch(avatar, item, getHardPointNode(slot));
        break;
    case 0:
    case 7:
    case 9:
        break;
    default:
        logMessage("BAD EQUIPPING EFFECT TYPE");
        break;
    }
}

void NPCRecord::stopEquipEffect(int slot, Item* item)
{
    const int effect = equipEffectOf(item);
    if (getIndex() != 0 || effect < 0 || !equipEffectRunning(slot))
        return;
    // Cleared before the work below, so each way out leaves the slot free to start again.
    forgetEquipEffect(slot);
    if (effect == ManaBoost) {
        maxMana = static_cast<std::uint16_t>(maxMana > ManaEffectAmount ? maxMana - ManaEffectAmount : 0);
        baseMaxMana = static_cast<std::uint16_t>(baseMaxMana > ManaEffectAmount ? baseMaxMana - ManaEffectAmount : 0);
        // Must follow the lowering of maxMana. With maxMana 35 and mana 33, the maximum falls to
        // 30 and mana to 30; mana of 12 would stay.
        mana = std::min(mana, maxMana);
        NpcHud::signalFor(*this, NpcHudSignal::ManaLoss);
        return;
    }
    Item* avatar = getItem();
    const bool inHand = slot == WeaponHand;
    switch (effect) {
    case FlameAura:
    case FrostAura:
        if (inHand) {
            port.stopWorldEffect(equipEffectPrimary);
            equipEffectPrimary = 0;
        }
        break;
    case MagicModels:
        if (inHand) {
            detachBodyAttachment(equipEffectPrimary);
            detachBodyAttachment(equipEffectSecondary);
            equipEffectPrimary = equipEffectSecondary = 0;
        }
        break;
    case MagicModelWithGlow:
        if (inHand) {
            detachBodyAttachment(equipEffectPrimary);
            // The model is an attachment and the glow a world effect, so each field needs its own
            // way of removal.
            port.stopWorldEffect(equipEffectSecondary);
            equipEffectPrimary = equipEffectSecondary = 0;
        }
        break;
    case Torch:
        if (ItemProcess* torch = Item::isLive(avatar) ? findItemProcess(avatar, TorchProcType) : nullptr) {
            // The flame is put out while the process still exists; terminating comes last.
            if (port.putOutTorch)
                port.putOutTorch(*torch);
            torch->terminate();
        }
        break;
    case 0:
    case 3:
    case 6:
    case 7:
    case 9:
        break;
    default:
        // Type 8 returned earlier and 10 was turned into 11, so only types above 11 arrive here.
        if (effect > Torch)
            logMessage("BAD EQUIPPING EFFECT TYPE");
        break;
    }
}
