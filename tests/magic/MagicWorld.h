#pragma once
// A fixture for the magic tests: a small item world (the avatar, a creature, items and spell target
// markers), a clean process table and NPC table, a magic manager, and stub spell classes that do
// nothing but hold their place in the active list.

#include "FakeUsecodeWorld.h"

#include "magic/MagicManager.h"
#include "magic/Spell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A spell that runs no stages. Its procType is its number's.
class StubSpell : public Spell {
public:
    StubSpell(int spell, Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    explicit StubSpell(int spell);
    void run() override { ++runs; }
    int runs = 0;
    // Run by the carry-over: the class keeps nothing of its own.
    void saveState(SpellSnapshotNode& node) override;
};

class MagicWorld : public ::testing::Test {
public:
    static constexpr int MarkerType = 1782;
    static constexpr int CreatureType = 7;
    static constexpr int PlainType = 3000;

    MagicWorld();
    ~MagicWorld() override;

    Item* marker(int x = 100, int y = 0) { return world.add(MarkerType, {x, y, 0}); }
    // Every live SpellFailure process.
    int failures() const;
    // The persistent callback 16's calls, as "first result caster-type".
    static std::vector<std::string> callbacks;

    FakeUsecodeWorld world;
    MagicManager magic;
    Item* avatar = nullptr;
    Item* creature = nullptr;
    Item* plain = nullptr;
};
