#pragma once
// Base of every spell process. A cast spell is one process of a class derived from Spell, made by
// the magic manager's castSpell; it registers with the manager when constructed and unregisters at
// its end. The base holds the spell number, caster, target and the item the spell made (one
// reference each), the run stage, unpaid upkeep time and the end callback by which the caster's
// behaviour learns that the spell is done. Each class steps its own stages in run.
//
// Saved layer, after the ItemProcess record, little-endian 32-bit: version 4, caster row,
// castFlags, created item row, castAnimation, stage, spellId, result, upkeepMs, target row,
// endCallbackIndex (0 once the callback has run), 4 reserved words. spellParam and the camera are
// not saved.

#include "world/ItemProcess.h"

#include <cstdint>
#include <cstdio>

class QOAnimCon;
class ScriptedCamera;
class WorldView;
struct SpellInfo;
struct SpellSnapshotNode;

class Spell : public ItemProcess {
public:
    static constexpr std::uint32_t layerVersion = 4;
    static constexpr int BaseProcType = 105;

    // castFlags bits; the high 16 bits carry a parameter of some spells.
    static constexpr std::uint32_t InstantCast = 0x1;    // no cast animation, no mana; preempts in the queue
    static constexpr std::uint32_t NoCastPose = 0x4;     // holdCastPose does nothing
    static constexpr std::uint32_t ItemConsumed = 0x8;   // a readied spell item paid for the cast

    // Item type of a spell target marker: a place to aim at, destroyed when the spell ends.
    static constexpr int MarkerType = 1782;
    // First value of the end callback when the spell ends (fireEndCallback passes the spell number).
    static constexpr int EndedValue = 9889;
    // Persistent callback entries put on the cast animation.
    static constexpr int CastContactCallback = 24;
    static constexpr int CastAnimationEndCallback = 26;

    // The procTypes the manager takes for spells: 106..154 and 169.
    static bool isSpellProcType(int procType) { return (procType >= 106 && procType <= 154) || procType == 169; }
    // The live spell under the pid: a registered, unterminated Spell of a spell procType; else null.
    static Spell* live(int pid);
    // Fills entries 24 and 26 of the persistent callback table; called once at start-up.
    static void registerCallbacks();
    // The world view the spell camera shots use; null (the default) starts none.
    using ViewSource = WorldView* (*)();
    static void setViewSource(ViewSource source);
    static bool hasViewSource();
    // The world view of the source, or null.
    static WorldView* spellView();

    // Registers with the magic manager, which may suspend the spell at once (queued behind one of
    // its kind). endCallbackIndex outside 0..36 leaves the spell without an end callback.
    Spell(int spellId, Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading and for restoring a snapshot; not registered with the manager.
    Spell();
    ~Spell() override;

    // The end: destroys the created item and a target marker, runs the end callback (after taking
    // it off the cast animation), unregisters and terminates. Runs once.
    void terminate() override;
    int save(std::FILE* file) override;
    // 0 for a refused ItemProcess record, another version or a short layer.
    int load(std::FILE* file) override;

    // The caster's cast animation reached a contact event, or ended (or was replaced); empty in the
    // base, for the spells that do nothing at their caster's hand.
    virtual void onCastContact(int animationId, int value);
    virtual void onCastAnimationEnd(int animationId);
    // Carry-over across a map change: the node takes a snapshot; restoreState takes it back
    // (freeing it), registers again and leaves the class to restore its own effect.
    virtual void saveState(SpellSnapshotNode& node);
    virtual void restoreState(SpellSnapshotNode& node);

    // Shared operations of the spell classes.
    int rollDamage() const;
    // Runs the end callback now with (spellId, result, caster); afterwards there is none, and the
    // index (saved and carried over) is 0.
    void fireEndCallback();
    // Charges upkeepMs of lasting-spell time in mana; false when the caster is gone or its mana is
    // spent. Never ends the spell itself.
    bool payUpkeep();
    // Adds the frame's game time to upkeepMs and answers whether a lasting spell is over: cast
    // instantly, once durationMs is reached; otherwise once payUpkeep fails.
    bool lastingTimeSpent(std::uint32_t durationMs);
    // The caster's item while it exists; otherwise the spell ends and the answer is null.
    Item* casterOrEnd();
    // Starts the spell's effect variant at the caster as createdItem; without an effect item the
    // spell ends and the answer is false.
    bool startEffectAtCaster(int variant);
    // Starts the caster's cast animation (the spell's default for -1) with the two cast callbacks;
    // whether it started.
    bool playCastAnimation();
    // Keeps the running cast animation in its looped section.
    void holdCastPose();
    // A camera shot circling the item, for the avatar's spells outside combat.
    void startSpellCameraOnTarget(Item* item);
    void stopSpellCamera();
    // Shows "The spell mysteriously failed." (text 252) over the caster.
    static void showMysteriousFailure(Item* caster);
    // Destroys a live item with its contents through the world that holds it.
    static void destroyItem(Item* item);
    // The animation controller of a shown item's model, or null.
    static QOAnimCon* animControllerOf(Item* item);
    // The default cast animation of a spell; -1 for spells without one (and for unknown numbers).
    static int defaultCastAnimation(int spellId);

    void setStage(int n) { stage = n; }
    void setResult(int n) { result = n; }
    void setCreatedItem(const ItemHandle& item) { createdItem = item; }
    void addUpkeepTime(std::uint32_t ms) { upkeepMs += ms; }
    ItemHandle getCaster() const { return caster; }
    ItemHandle getTarget() const { return target; }
    const ItemHandle& getCreatedItem() const { return createdItem; }
    int getSpellId() const { return spellId; }
    std::uint32_t getCastFlags() const { return castFlags; }
    int getCastAnimation() const { return castAnimation; }
    int getStage() const { return stage; }
    int getResult() const { return result; }
    std::uint32_t getUpkeepMs() const { return upkeepMs; }
    int getEndCallbackIndex() const { return endCallbackIndex; }
    bool hasEndCallback() const { return endCallbackSet; }
    int getSpellParam() const { return spellParam; }
    void setSpellParam(int value) { spellParam = value; }
    ScriptedCamera* getSpellCamera() const { return spellCamera; }
    int getCameraMode() const { return cameraMode; }

protected:
    const SpellInfo* info() const;
    // Sets endCallbackIndex and whether an entry stands behind it.
    void setEndCallback(int index);
    void callEndCallback(int first);

    std::uint32_t castFlags = 0;
    std::int32_t spellId = 0;
    std::int32_t castAnimation = -1;
    std::int32_t result = 0;
    std::int32_t stage = 2;
    std::uint32_t upkeepMs = 0;
    ItemHandle caster;
    ItemHandle target;
    ItemHandle createdItem;
    std::int32_t spellParam = 0;
    std::int32_t endCallbackIndex = 0;
    bool endCallbackSet = false;
    ScriptedCamera* spellCamera = nullptr;
    std::int32_t cameraMode = 0;
    bool ended = false;
};
