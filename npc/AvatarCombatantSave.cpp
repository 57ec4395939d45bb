/*
 * Writes and reads back the avatar's combat state after the HumanoidCombatant record, field by
 * field in a fixed binary order. The save and load entry points funnel into saveRecord and
 * loadRecord, whose flag leaves the self-damage block out of transfer records. A step that fails
 * ends the chain at once, so a failed load can leave the object partly overwritten. A version
 * number written after the base record tells loadRecord which later fields the stream holds, and
 * saved actions or spells that cannot be resumed are dropped.
 */
#include "npc/AvatarCombatant.h"

#include <array>

#include "core/CrashBox.h"
#include "core/SaveStream.h"

namespace avatarcombatantsave {

constexpr std::size_t FirstReserved = 24;
constexpr std::size_t SecondReserved = 28;

// The width on disk is sizeof T, so the field type must match between put and get; changing a
// member's type changes the format.
template <typename T> bool put(std::FILE* stream, T value)
{
    return SaveStream::write(&value, sizeof value, 1, stream) == 1;
}

template <typename T> bool get(std::FILE* stream, T& value)
{
    return SaveStream::read(&value, sizeof value, 1, stream) == 1;
}

bool putVector(std::FILE* stream, const Vector3& v)
{
    return put(stream, v.x) && put(stream, v.y) && put(stream, v.z);
}

bool getVector(std::FILE* stream, Vector3& v)
{
    return get(stream, v.x) && get(stream, v.y) && get(stream, v.z);
}

bool putZeros(std::FILE* stream, std::size_t n)
{
    // The buffer is 28 bytes long, so n must not exceed SecondReserved here or in skip.
    const std::array<std::uint8_t, SecondReserved> zeros{};
    return SaveStream::write(zeros.data(), n, 1, stream) == 1;
}

bool skip(std::FILE* stream, std::size_t n)
{
    std::array<std::uint8_t, SecondReserved> bytes{};
    return SaveStream::read(bytes.data(), n, 1, stream) == 1;
}

bool putSelfDamage(std::FILE* stream, const AvatarSelfDamage& d)
{
    return put(stream, d.kind) && putVector(stream, d.vector) && put(stream, d.real) &&
           put<std::uint32_t>(stream, d.item.save()) && put(stream, d.value1) && put(stream, d.value2) &&
           putZeros(stream, FirstReserved) && putZeros(stream, SecondReserved) && put(stream, d.amount) &&
           putVector(stream, d.position) && put(stream, d.flags) && put(stream, d.damageTypes);
}

bool getSelfDamage(std::FILE* stream, AvatarSelfDamage& d)
{
    std::uint32_t item = 0;
    if (!get(stream, d.kind) || !getVector(stream, d.vector) || !get(stream, d.real) || !get(stream, item) ||
        !get(stream, d.value1) || !get(stream, d.value2) || !skip(stream, FirstReserved) ||
        !skip(stream, SecondReserved) || !get(stream, d.amount) || !getVector(stream, d.position) ||
        !get(stream, d.flags) || !get(stream, d.damageTypes))
        return false;
    // The item is restored only after each read has succeeded, while the other fields are filled
    // as they arrive.
    d.item.load(item);
    return true;
}

} // namespace avatarcombatantsave

bool AvatarCombatant::knowsAction(std::int32_t value) const
{
    return HumanoidCombatant::knowsAction(value) || value == 11 || value == 12 || value == 14 || value == 15;
}

bool AvatarCombatant::save(std::FILE* stream) const
{
    return saveRecord(stream, false);
}

bool AvatarCombatant::load(std::FILE* stream)
{
    return loadRecord(stream, false);
}

bool AvatarCombatant::saveTransfer(std::FILE* stream) const
{
    return saveRecord(stream, true);
}

bool AvatarCombatant::loadTransfer(std::FILE* stream)
{
    return loadRecord(stream, true);
}

// The record holds no mark of the transfer flag, so it must be loaded with the same flag or the
// fields after the version shift.
bool AvatarCombatant::saveRecord(std::FILE* stream, bool transfer) const
{
    if (!HumanoidCombatant::save(stream) || !avatarcombatantsave::put<std::int32_t>(stream, saveVersion))
        return false;
    if (!transfer && !avatarcombatantsave::putSelfDamage(stream, selfDamage))
        return false;
    // loadRecord reads these in the same order, gated by version: weaponDrawn from 2, the callback
    // pair from 3, the spell pair from 4.
    return avatarcombatantsave::put(stream, weaponDrawn) && avatarcombatantsave::put(stream, pendingCallbackIndex) && avatarcombatantsave::put(stream, pendingCallbackValue) &&
           avatarcombatantsave::put(stream, spellId) && avatarcombatantsave::put(stream, spellFlags);
}

bool AvatarCombatant::loadRecord(std::FILE* stream, bool transfer)
{
    if (!HumanoidCombatant::load(stream))
        return false;
    std::int32_t version = 0;
    if (!avatarcombatantsave::get(stream, version) || version < 0 || version > saveVersion)
        return false;
    if (!transfer) {
        if (!avatarcombatantsave::getSelfDamage(stream, selfDamage))
            return false;
        // The pending flag is not stored; a nonzero kind implies it.
        selfDamagePending = selfDamage.kind != 0;
    }
    if (version >= 2 && !avatarcombatantsave::get(stream, weaponDrawn))
        return false;
    if (version >= 3) {
        std::int32_t index = 0, value = -1;
        if (!avatarcombatantsave::get(stream, index) || !avatarcombatantsave::get(stream, value))
            return false;
        // Clearing first means a saved index of 0 leaves no earlier action pending.
        clearPendingAction();
        if (index != 0) {
            setPendingAction(index, value);
            // An index the callback table does not hold would call nothing: drop it.
            if (!pendingCallback) {
                logMessage("avatar: pending callback %d unknown, dropped", index);
                clearPendingAction();
            }
        }
    }
    if (version >= 4) {
        if (!avatarcombatantsave::get(stream, spellId) || !avatarcombatantsave::get(stream, spellFlags))
            return false;
        // -1 stands for no spell and passes; otherwise the id must lie in 1 to spellCount, so 0 is
        // rejected too.
        if (spellId != -1 && (spellId < 1 || spellId > spellCount)) {
            logMessage("avatar: saved spell %d unknown, aim ended", spellId);
            spellId = -1;
            spellFlags = 0;
            if (action == AvatarAction::SpellAim || action == AvatarAction::SpellCast)
                action = HumanoidAction::None;
            if (actionStep == AvatarRequest::AimSpell || actionStep == AvatarRequest::Casting)
                actionStep = 0;
        }
    } else if (action == AvatarAction::SpellAim) {
        action = HumanoidAction::None;
        actionStep = 0;
        spellId = -1;
    }
    activeSpellPid = -1;
    // A cast in progress is ended for each version, whereas an aim with a known spell survives
    // from version 4 on.
    if (action == AvatarAction::SpellCast) {
        action = HumanoidAction::None;
        actionStep = 0;
    }
    return true;
}
