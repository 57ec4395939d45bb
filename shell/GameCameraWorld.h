#pragma once
// What the camera controller learns of the running game: frame times, the avatar's body, the
// current map's water and wrap, sweeps and picks through the collision world, and the settling of
// dropped items. Also installs the hooks the camera-effect processes read.

#include "scene/CameraWorld.h"

class GameApp;

class GameCameraWorld : public CameraWorld {
public:
    explicit GameCameraWorld(GameApp& game) : game_(game) {}

    void frameTimes(float& realMs, float& gameMs) const override;
    bool waterLevel(const Vector3& at, float& level) const override;
    void underwaterChanged(bool under) override;
    bool avatarBody(Body& body) const override;
    bool fixedView() const override;
    bool combatTarget(Vector3& avatar, Vector3& target) const override;
    Vector3 wrap(const Vector3& point) const override;
    Vector3 wrapDelta(const Vector3& a, const Vector3& b) const override;
    bool mapExtent(float& width, float& height) const override;
    Vector3 sweepSphere(const Vector3& from, const Vector3& to, float radius, std::uint32_t mask) const override;
    void pick(const Vector3& from, const Vector3& to, float radius, std::uint32_t mask, Pick& result) const override;
    bool isUsable(const Item* item) const override;
    bool isMovable(const Item* item) const override;
    void updateFastArea() override;
    // The game view's followed item.
    void releaseFollowedItem() override;
    // The enclosed-space system works out the spaces and portals the view sees.
    void updateSpacesForViewer(WorldView& view) override;
    void applyVehicleView(WorldView& view) override;
    bool mousePosition(int& x, int& y) const override;
    void clearCursorMode() override;
    void lockSaving(bool lock) override;
    void setTopGumpInputMode(std::int32_t mode) override;
    void advanceWaves(float dx, float dy) override;
    bool canSettle(const Element& element) const override;
    bool settleLower(Element& element) override;
    void settleMarks(SettleMark& drop, SettleMark& disturbance) const override;
    bool playing() const override;
    std::uint32_t now() const override;

private:
    // An item's position: its collision body's while it has one in the fast area.
    Vector3 bodyPosition(Item* item) const;

    GameApp& game_;
};

// The hooks of the poison tint and the underwater sway: the game's view, avatar, poison and the
// view's overlays.
void installCameraEffectHooks();

// The scripted camera's hooks on the game: the controller's slot and its loader, input, the
// heads-up bar, the listener, the fast area; and the vehicle's scripted camera moves.
void installScriptedCameraHooks();
// The wizard eye's hooks on the running game.
void installWizardEyeHooks();
