/*
 * Runs the plain controller's step, then overwrites one node's orientation with the combat
 * rotation, so the turn lands on top of the pose. The bone numbers are looked up once, at
 * construction: with no registry by then they stay 0 and run stops after the plain step.
 */
#include "motion/animation/AvatarAnimCon.h"

#include "core/Quaternion.h"
#include "core/RegistryManager.h"
#include "core/Vector3.h"
#include "motion/animation/AnimatedModel.h"

namespace {

constexpr RegistryName rotationNames[AvatarAnimCon::RotationNodes] = {"BIP01_COMBATROT1", "BIP01_COMBATROT2",
                                                                      "BIP01_COMBATROT3", "BIP01_COMBATROT4"};
constexpr float DegreesToRadians = 0.017453292f;

} // namespace

AvatarAnimCon::AvatarAnimCon()
{
    procType = ProcType;
    setName("AvatarAnimCon");
    for (int n = 0; n < RotationNodes; ++n)
        rotationBones_[n] = registryManager ? registryManager->getNumber(rotationNames[n]) : 0;
}

void AvatarAnimCon::run()
{
    // Must come first: a pose applied later would overwrite the turn.
    QOAnimCon::run();
    AnimatedModel* model = getModel();
    if (!model || rotationBones_[0] <= 0 || hasFlag(FlagTerminated))
        return;
    const int node = model->findNode(rotationBones_[0]);
    if (node < 0)
        return;
    model->setOrientation(node, Quaternion::fromAxisAngle(Vector3(0.0f, 1.0f, 0.0f),
                                                          combatRotation_ * DegreesToRadians));
    model->poseChanged();
}
