#pragma once
// An item hanging from a point (the family of type 589) swinging about its local x axis and
// spinning about its local z axis: two damped oscillations excited by pushes (use, blows) and
// rising wind, the swing creaking at its reversals for some types. Its parameters come from the
// packed words of properties 61 (swing) and 65 (spin), or from per-type defaults with a random
// part. A swing that would not fit waits at the last orientation that did.
//
// Saved layer, after the UsecodeProcess record (little-endian, i 32-bit integer, f float, q four
// floats w x y z): u32 version 2; swingOn i, swingPeriod i, swingAmplitude i, swingDecay f;
// spinMode i, spinPeriod i, spinAmplitude i, spinDecay f; flagSnapshot i; rest, work, lastGood,
// swingRotation, spinRotation q; swingAngle f, spinAngle f; swinging i, swingStrength f,
// swingPhase i, swingElapsed i, swingK f, swingActive i, lastSign i; spinning i, spinStrength f,
// spinPhase i, spinElapsed i, spinK f, spinActive i; blocked i, impulse i; newSwing f, newSpin f;
// lastWind i; W1 i, W2 i; swingSide i; hingeAxis 3 f; four reserved u32 0.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "usecode/UsecodeProcess.h"

class HangingItem : public UsecodeProcess {
public:
    static constexpr int type = 61;
    static constexpr std::uint32_t ownVersion = 2;
    static constexpr int rootType = 589;
    static constexpr std::uint32_t flagMoving = 0x4000;
    static constexpr std::uint32_t impulseFlags = 0x8000 | 0x10000 | 0x20000;

    // One damped oscillation: the swing about x or the spin about z.
    struct Oscillation {
        std::int32_t on = 0;        // swingOn, or spinMode
        std::int32_t period = 0;    // units of 100 ms
        std::int32_t amplitude = 0; // degrees
        float decay = 0.0f;
        float angle = 0.0f;         // degrees
        std::int32_t running = 0;
        float strength = 0.0f;
        std::int32_t phase = 0;     // ms
        std::int32_t elapsed = 0;   // ms
        float k = 0.0f;             // decay x ln 1.5
        std::int32_t active = 0;
        Quaternion rotation;
    };

    // For the save-game factory.
    HangingItem();
    explicit HangingItem(const UsecodeArgs& args);

    void run() override;
    void terminate() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    const Oscillation& swing() const { return swing_; }
    const Oscillation& spin() const { return spin_; }
    bool blocked() const { return blocked_ != 0; }
    std::int32_t swingWord() const { return w1_; }
    std::int32_t spinWord() const { return w2_; }

    // The default packed words of a type, drawing from the 15-bit generator.
    static std::int32_t defaultSwingWord(int itemType);
    static std::int32_t defaultSpinWord(int itemType);

private:
    void unpack();
    // Starts the oscillation again at strength s, continuing from its current angle.
    static void excite(Oscillation& o, float s);
    // One frame of the oscillation's angle; false once it has died down.
    static bool advance(Oscillation& o);
    void creak(float lookahead);

    Oscillation swing_;
    Oscillation spin_;
    std::int32_t flagSnapshot_ = 0;
    Quaternion rest_;
    Quaternion work_;
    Quaternion lastGood_;
    std::int32_t lastSign_ = 1;
    std::int32_t blocked_ = 0;
    std::int32_t impulse_ = 0;
    float newSwing_ = 0.0f;
    float newSpin_ = 0.0f;
    std::int32_t lastWind_ = 0;
    std::int32_t w1_ = 0;
    std::int32_t w2_ = 0;
    std::int32_t swingSide_ = 0;
    Vector3 hingeAxis_;
};

// The handlers of type 589: fast area (a new process), use (impulse 3, trigger script 0) and
// damage (impulse 7 for damage-type bits 0x1 to 0x8).
void hangingItemFastArea(UsecodeArgs* args);
void useHangingItem(UsecodeArgs* args);
void hangingItemDamage(UsecodeArgs* args);
