#pragma once
// The avatar's animation controller: after each animation step it turns the upper body's first
// combat-rotation node about y by the combat rotation the avatar's combatant sets for aimed
// attacks. It saves and loads as the plain controller; the rotation is not saved.

#include "motion/animation/QOAnimCon.h"

#include <cstdint>

class AvatarAnimCon : public QOAnimCon {
public:
    static constexpr std::int32_t ProcType = 213;
    static constexpr int RotationNodes = 4;

    AvatarAnimCon();

    void run() override;

    // Degrees.
    void setCombatRotation(float degrees) { combatRotation_ = degrees; }
    float combatRotation() const { return combatRotation_; }
    // The registry numbers of "BIP01_COMBATROT1" to "BIP01_COMBATROT4" (0 when not registered).
    std::int32_t rotationBone(int n) const { return n >= 0 && n < RotationNodes ? rotationBones_[n] : 0; }

private:
    std::int32_t rotationBones_[RotationNodes] = {};
    float combatRotation_ = 0.0f;
};
