#pragma once
// Lights made and owned by one part of the game, each remembered with the light manager it was
// handed to. A private manager may be the current one a while (the still scene of an open book):
// a light leaves the manager that took it, never merely the one current when it goes.

#include <cstddef>
#include <memory>
#include <vector>

class LightManager;
class LightSource;

class HeldLights {
public:
    HeldLights() = default;
    HeldLights(const HeldLights&) = delete;
    HeldLights& operator=(const HeldLights&) = delete;
    ~HeldLights();

    // Keeps the light, which the caller handed to manager (null: to none); answers it.
    LightSource* keep(std::unique_ptr<LightSource> light, LightManager* manager);
    bool holds(const LightSource* light) const;
    // Takes the light out of the manager it was handed to, while that manager lives, and frees it;
    // false for a light not held here.
    bool remove(const LightSource* light, bool resetLit);
    // Removes every light so.
    void clear();
    std::size_t size() const { return held_.size(); }

private:
    struct Held {
        std::unique_ptr<LightSource> light;
        LightManager* manager;
    };
    static void withdraw(const Held& held, bool resetLit);

    std::vector<Held> held_;
};
