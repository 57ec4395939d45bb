#pragma once
// Maps 0 (the NPC item store) and 5 loaded, map 6 with terrain but not loaded, types 0 to 5999,
// the handle table over the maps' stores and an NPC data manager: the world NPC tests place their
// characters in.

#include <gtest/gtest.h>

#include <memory>

#include "core/ProcessTable.h"
#include "npc/NPCDataManager.h"
#include "tests/support/NpcWorldBase.h"
#include "tests/support/TypeFileWriter.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"

class NpcWorld : public ::testing::Test, public NpcWorldBase {
public:
    static constexpr int Loaded = 5;
    static constexpr int Unloaded = 6;

    NpcWorld() : NpcWorldBase(Loaded, Unloaded) {}

protected:
    void SetUp() override
    {
        testsupport::writeTypesFile(folder.file("types.dat"), testsupport::selfBasedTypes(6000));
        ASSERT_TRUE(Type::init(folder.file("types.dat")));
        openWorld();
        ASSERT_FALSE(HasFatalFailure());
        npcs = std::make_unique<NPCDataManager>();
    }

    void TearDown() override
    {
        // The processes the test started (walks, blood, the strike-zone display) end with its world.
        killAllProcesses();
        npcs.reset();
        resetNpcTable();
        closeWorld();
        Type::shutdown();
    }

    std::unique_ptr<NPCDataManager> npcs;
};
