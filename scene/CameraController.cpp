#include "scene/CameraController.h"

CameraController::CameraController(WorldView* view) : view_(view) {}

CameraController::~CameraController() = default;

void CameraController::update()
{
}

void CameraController::setPosition(const Vector3& newPosition, const Vector3&)
{
    position = newPosition;
}

void CameraController::releaseTargetMesh()
{
}

void CameraController::releaseFollowedItem()
{
}

void CameraController::endScriptedControl()
{
}
