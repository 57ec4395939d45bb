#pragma once
// A fake world with a trigger system over a triggers.flx written from the scripts a test gives,
// the process table cleared, the global flags and NPC records reset and the log collected.

#include "FakeUsecodeWorld.h"

#include "tests/support/TempDir.h"
#include "core/ProcessTable.h"
#include "tests/support/ProcessBytes.h"
#include "usecode/TriggerScript.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class Element;
class TriggerSystem;

// One command: opcode, tag class, target type, operand.
TriggerCommand cmd(int opcode, int tagClass = 0, int type = 0, int operand = 0);

class TriggerFixture : public ::testing::Test {
protected:
    static constexpr int itemType = 900;
    static constexpr int otherType = 901;
    static constexpr int markerType = 1134;

    TriggerFixture();
    // Over a type database of these base types instead of the fixture's own.
    explicit TriggerFixture(const std::vector<int>& baseTypes);
    // As the save-game factory does; null when the record is refused.
    template <typename P> static P* restored(const std::vector<std::uint8_t>& bytes)
    {
        return testsupport::restoredProcess<P>(bytes);
    }

    // Saves the process, ends it, loads the record into a new one and expects the same bytes back;
    // the loaded one is ended too.
    template <typename P> static void expectRoundTrip(P* process)
    {
        const std::vector<std::uint8_t> bytes = testsupport::savedProcess(*process);
        const std::string name = process->getName();
        process->terminate();
        runProcesses();
        P* loaded = restored<P>(bytes);
        ASSERT_NE(loaded, nullptr) << name;
        EXPECT_EQ(testsupport::savedProcess(*loaded), bytes) << name;
        loaded->terminate();
        runProcesses();
    }
public:
    // A model of a root node (name 7) with the named nodes under it.
    static std::unique_ptr<Element> modelWithNodes(const std::vector<int>& names);

protected:

    ~TriggerFixture() override;

    // Writes the archive with the scripts and starts a trigger system over it.
    void startSystem(const std::map<int, std::vector<TriggerCommand>>& scripts);
    // An item of the type with the tag whose trigger which runs script id.
    Item* itemWithScript(int type, std::uint16_t tag, int which, int id, WorldPoint at = {100, 100, 0});
    int logged(const std::string& text) const;

    // Types of the items whose "Auto-use" sound played, in order.
    static inline std::vector<int> autoUseSounds;

    FakeUsecodeWorld world;
    testsupport::TempDir dir;
    TriggerSystem* system = nullptr;
    std::vector<std::string> log;
};
