#pragma once
// A magic eye (type 5146 and types based on it) watching for a target, the avatar by default: it
// opens its lids and runs trigger 0 when the target comes within sight, follows it with its pupil,
// and closes and runs trigger 1 when the target is lost. Trigger scripts command it through
// property 61 (kind in bits 12-15, argument in bits 0-11; -1 stop). Flags: 0x4000 watching,
// 0x8000 lids open, 0x10000 glowing.
//
// Saved layer, after the UsecodeProcess record: u32 version 1, u32 target row, i32 lookTimer,
// i32 lidState, i32 lidTime, i32 scripted, 4 u32 zeros.

#include "usecode/UsecodeProcess.h"

#include <optional>

class MagicEyeProcess : public UsecodeProcess {
public:
    static constexpr int type = 101;
    static constexpr std::uint32_t recordVersion = 1;
    static constexpr int eyeType = 5146;
    static constexpr int mailbox = 61;
    static constexpr std::uint32_t flagWatching = 0x4000;
    static constexpr std::uint32_t flagOpen = 0x8000;
    static constexpr std::uint32_t flagGlowing = 0x10000;
    static constexpr float closedAngle = 49.0f;

    enum LidState { Still = 0, Opening = 1, Closing = 2 };

    MagicEyeProcess();
    explicit MagicEyeProcess(const UsecodeArgs& args);

    void setup() override;
    void run() override;
    void terminate() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    // Starts a lid movement unless that one already runs.
    void setLidState(int lidState);
    // Whether the eye sees the item now (distance, height, field of view, line of sight).
    bool sees(Item* eye, Item* target) const;

    int lidState() const { return lidState_; }
    const ItemHandle& target() const { return target_; }

private:
    // The target as the eye sees it, from the eye's position to the target's aim point.
    struct Sight {
        float bearing;  // radians off the eye's facing, in [-pi, pi)
        float distance; // horizontal world units
        float rise;     // world units above the eye
    };
    // The sight of the target when the eye sees it now, else nothing.
    std::optional<Sight> look(Item* eye, Item* target) const;
    void moveLids(Item* eye);
    void aimPupil(Item* eye, const Sight& sight) const;
    void command(Item* eye, std::int32_t word);

    std::int32_t lookTimer_ = 0;
    std::int32_t lidState_ = Still;
    std::int32_t lidTime_ = 0;
    std::int32_t scripted_ = 0;
    ItemHandle target_;
    std::int32_t targetAvatar_ = 0;
};

void eyeEnteredFastArea(UsecodeArgs* args);
void signalEye(UsecodeArgs* args);
