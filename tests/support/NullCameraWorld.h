#pragma once
// A camera world with no game around it, for tests' worlds to derive from: no map, water, avatar
// or pointer; sweeps and picks reach their end; nothing is kept, moved or locked; always in play
// at tick 0. The frame times stay for each test to give.

#include "scene/CameraWorld.h"

class NullCameraWorld : public CameraWorld {
public:
    bool waterLevel(const Vector3&, float&) const override { return false; }
    void underwaterChanged(bool) override {}
    bool avatarBody(Body&) const override { return false; }
    bool fixedView() const override { return false; }
    bool combatTarget(Vector3&, Vector3&) const override { return false; }
    Vector3 wrap(const Vector3& point) const override { return point; }
    Vector3 wrapDelta(const Vector3& a, const Vector3& b) const override { return b - a; }
    bool mapExtent(float&, float&) const override { return false; }
    Vector3 sweepSphere(const Vector3&, const Vector3& to, float, std::uint32_t) const override { return to; }
    void pick(const Vector3&, const Vector3& to, float, std::uint32_t, Pick& result) const override
    {
        result = Pick();
        result.reached = to;
    }
    bool isUsable(const Item*) const override { return false; }
    bool isMovable(const Item*) const override { return false; }
    void updateFastArea() override {}
    void releaseFollowedItem() override {}
    void updateSpacesForViewer(WorldView&) override {}
    void applyVehicleView(WorldView&) override {}
    bool mousePosition(int&, int&) const override { return false; }
    void clearCursorMode() override {}
    void lockSaving(bool) override {}
    void setTopGumpInputMode(std::int32_t) override {}
    void advanceWaves(float, float) override {}
    bool canSettle(const Element&) const override { return false; }
    bool settleLower(Element&) override { return false; }
    void settleMarks(SettleMark& drop, SettleMark& disturbance) const override
    {
        drop = SettleMark();
        disturbance = SettleMark();
    }
    bool playing() const override { return true; }
    std::uint32_t now() const override { return 0; }
};
