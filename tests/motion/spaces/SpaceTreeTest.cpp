// Enclosed spaces from their archive and the space tree of a map: built, written, read back and
// refused when damaged.

#include "core/CrashBox.h"
#include "core/FlexFile.h"
#include "core/detail/LittleEndian.h"
#include "motion/spaces/EnclosedSpaceSystem.h"
#include "platform/win/FileIo.h"
#include "platform/win/FileSystem.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TempDir.h"
#include "tools/SpaceWriter.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

using testsupport::ArchiveWriter;

namespace {

// Packs the values as consecutive 32-bit little-endian words, the form of a tree entry. The string
// is built from a byte range, so zero bytes are kept: words({0, 2}) is 8 bytes long.
std::string words(std::initializer_list<std::uint32_t> values)
{
    std::vector<std::uint8_t> out;
    for (std::uint32_t v : values)
        detail::appendU32(out, v);
    return std::string(out.begin(), out.end());
}

// Stands in a node record where a child link would be; a leaf has it in both places.
constexpr std::uint32_t none = 0xFFFFFFFFu;
// An ambience (template 42) and an environment (5).
constexpr std::uint32_t alcoveSoundWord = 0xC0000000u | (42u << 9) | 5u;
// The 16 plane bytes of a node record, which follow its listed spaces and come before its last
// word.
const std::string zeroPlane = words({0, 0, 0, 0});

// Map 1 has the hall (3), the next room (5), an alcove inside the hall (7) and a separate room
// (9); map 2 has space 11. No tree archive exists until a test writes one.
class SpaceTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnclosedSpace truncated = boxSpace(1, Vector3(500, 0, 0), Vector3(600, 100, 100));
        std::string damaged = spaceEntryString(truncated);
        // Cutting 10 bytes off the end leaves the entry incomplete, so slot 12 holds data but no
        // space may come of it.
        damaged.resize(damaged.size() - 10);
        EnclosedSpace alcove = boxSpace(1, Vector3(20, 20, 20), Vector3(40, 40, 40), 2);
        alcove.soundWord = alcoveSoundWord;
        ArchiveWriter(EnclosedSpaceSystem::spaceSlots)
            .entry(3, spaceEntryString(boxSpace(1, Vector3(0, 0, 0), Vector3(100, 100, 100))))
            .entry(5, spaceEntryString(boxSpace(1, Vector3(100, 0, 0), Vector3(200, 100, 100))))
            .entry(7, spaceEntryString(alcove))
            .entry(9, spaceEntryString(boxSpace(1, Vector3(300, 0, 0), Vector3(400, 100, 100))))
            .entry(11, spaceEntryString(boxSpace(2, Vector3(0, 0, 0), Vector3(50, 50, 50))))
            .entry(12, damaged)
            .writeTo(dir.file("spaces.flx"));
        system = std::make_unique<EnclosedSpaceSystem>(dir.file("spaces.flx"), dir.file("treedat.flx"), false);

    }

    // A tree archive whose entry for map holds bytes.
    void writeTreeEntry(int map, const std::string& bytes)
    {
        ArchiveWriter(EnclosedSpaceSystem::treeEntries).entry(map, bytes).writeTo(dir.file("treedat.flx"));
    }

    // Gives -1 both when there is no tree and when no space holds the point, so tests assert that
    // there is a root before they rely on it.
    int spaceAt(const Vector3& point) const
    {
        const EnclosedSpace* found = system->root() ? system->root()->findSpace(point) : nullptr;
        return found ? found->index : -1;
    }

    testsupport::TempDir dir;
    std::unique_ptr<EnclosedSpaceSystem> system;
};

struct PointCase {
    const char* what;
    Vector3 point;
    int space;
};

const PointCase pointCases[] = {
    {"inside the hall", Vector3(50, 50, 50), 3},
    {"alcove of higher priority", Vector3(30, 30, 30), 7},
    {"inside the next room", Vector3(150, 50, 50), 5},
    {"on the hall's outer wall", Vector3(0, 50, 50), 3},
    {"on the far room's wall", Vector3(400, 50, 50), 9},
    {"within the snap above the roof", Vector3(350, 50, 100.005f), 9},
    {"just above the roof", Vector3(350, 50, 100.5f), -1},
    {"between the buildings", Vector3(250, 50, 50), -1},
    {"before the hall", Vector3(-1, 50, 50), -1},
};


} // namespace

TEST_F(SpaceTreeTest, SpacesLoadAndDamagedEntriesAreDropped)
{
    EXPECT_EQ(enclosedSpaceSystem, system.get());
    for (int index : {3, 5, 7, 9, 11})
        ASSERT_NE(system->space(index), nullptr) << index;
    EXPECT_EQ(system->space(12), nullptr);
    EXPECT_EQ(system->space(4), nullptr);
    // An index beyond the archive's slots must answer null, just like the damaged slot 12 and the
    // empty slot 4.
    EXPECT_EQ(system->space(8192), nullptr);
    EXPECT_EQ(system->space(7)->priority, 2);
    EXPECT_EQ(system->space(7)->soundWord, alcoveSoundWord);
    EXPECT_EQ(system->space(3)->soundWord, 0u);
    ASSERT_EQ(system->space(3)->planes.size(), 6u);

    // The entry starts without corners; computeCorners derives them from the space's planes, and
    // the six planes of a box meet in 8 points.
    SpaceTreeEntry entry{system->space(3), {}};
    entry.computeCorners();
    EXPECT_EQ(entry.corners.size(), 8u);
}

TEST_F(SpaceTreeTest, MissingSpaceArchiveIsReportedNotCreated)
{
    system.reset();
    EnclosedSpaceSystem empty(dir.file("absent.flx"), dir.file("treedat.flx"), true);
    EXPECT_EQ(enclosedSpaceSystem, &empty);
    EXPECT_FALSE(win::fileExists(dir.file("absent.flx").c_str()));
    // With no spaces loaded and no tree archive, the map still gets a root: a single leaf with no
    // entries, not a null tree.
    empty.loadTreeForMap(1);
    ASSERT_NE(empty.root(), nullptr);
    EXPECT_TRUE(empty.root()->isLeaf());
    EXPECT_TRUE(empty.root()->entries.empty());
}

TEST_F(SpaceTreeTest, BuiltAndReadBackTreesFindTheSameSpaces)
{
    system->loadTreeForMap(1);  // no tree archive: built
    ASSERT_NE(system->root(), nullptr);
    EXPECT_FALSE(system->root()->isLeaf());
    // Space 11 is missing because it belongs to map 2, and 12 because its entry was dropped on
    // loading.
    EXPECT_EQ(system->mapSpaces(), (std::vector<std::int32_t>{3, 5, 7, 9}));
    for (const PointCase& c : pointCases)
        EXPECT_EQ(spaceAt(c.point), c.space) << "built: " << c.what;

    {
        FlexFile archive(dir.file("treedat.flx").c_str(), win::GENERIC_READ | win::GENERIC_WRITE,
                         EnclosedSpaceSystem::treeEntries, 1);
        ASSERT_TRUE(archive.isOpen());
        ASSERT_TRUE(system->writeTreeForMap(archive, 1));
        // writeTreeForMap stores the tree the system holds at that moment, so map 2 has to be
        // built before its entry is written. This also replaces map 1's tree in memory.
        system->buildTreeForMap(2);
        ASSERT_TRUE(system->writeTreeForMap(archive, 2));
        archive.close();
    }
    // Loading map 0 leaves no tree, so the checks that follow cannot pass on one left from the
    // build.
    system->loadTreeForMap(0);
    EXPECT_EQ(system->root(), nullptr);

    system->loadTreeForMap(1);
    ASSERT_NE(system->root(), nullptr);
    EXPECT_EQ(system->mapSpaces(), (std::vector<std::int32_t>{3, 5, 7, 9}));
    for (const PointCase& c : pointCases)
        EXPECT_EQ(spaceAt(c.point), c.space) << "read back: " << c.what;
    // Read entries carry no corner points.
    const SpaceTreeNode* leaf = system->root();
    // An inner node has both children, so following the front one ends at a leaf.
    while (!leaf->isLeaf())
        leaf = leaf->front;
    for (const SpaceTreeEntry& entry : leaf->entries)
        EXPECT_TRUE(entry.corners.empty());
}

TEST_F(SpaceTreeTest, MapWithoutSpacesIsOneEmptyLeafInTheFile)
{
    system->buildTreeForMap(40);
    FlexFile archive(dir.file("treedat.flx").c_str(), win::GENERIC_READ | win::GENERIC_WRITE,
                     EnclosedSpaceSystem::treeEntries, 1);
    ASSERT_TRUE(system->writeTreeForMap(archive, 40));
    std::string bytes(static_cast<std::size_t>(archive.entrySize(40)), '\0');
    archive.readEntry(40, bytes.data(), static_cast<std::int32_t>(bytes.size()), 0);
    // The six words are 0, no spaces, one node, no front or back child, and no listed spaces, 24
    // bytes in all. The plane's 16 bytes bring it to 40 and the last word to 44; that word is 0
    // here because the leaf lists nothing.
    EXPECT_EQ(bytes.substr(0, 24), words({0, 0, 1, none, none, 0}));
    EXPECT_EQ(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(40), words({0}));
}

TEST_F(SpaceTreeTest, EntryWithoutNodesLeavesNoTreeButTheSpaceList)
{
    // The words are 0, a count of 2, spaces 3 and 9, and no nodes. The entry is accepted, not
    // rebuilt: a build would list 3, 5, 7 and 9.
    writeTreeEntry(1, words({0, 2, 3, 9, 0}));
    system->loadTreeForMap(1);
    EXPECT_EQ(system->root(), nullptr);
    EXPECT_EQ(system->mapSpaces(), (std::vector<std::int32_t>{3, 9}));
}

TEST_F(SpaceTreeTest, DamagedTreeEntriesAreRefusedAndTheTreeIsBuilt)
{
    // A complete leaf record: no children, one listed space (3), the plane and the last word. The
    // cases put it after damaged parts, so that only the intended fault is present.
    const std::string leaf3 = words({none, none, 1, 3}) + zeroPlane + words({1});
    // The counts are chosen to strain the size checks: 0x40000000 spaces of 4 bytes come to 2^32,
    // which wraps to 0 in 32-bit arithmetic. The link cases require that children lie within the
    // node count, come in pairs, and are reached from one parent only, never from themselves or a
    // descendant.
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;  // in the report; null: refused without one
    } cases[] = {
        {"another version", words({1, 0, 1}) + leaf3, nullptr},
        {"space count past the end", words({0, 0x40000000u}), "space count"},
        {"map space not loaded", words({0, 1, 4, 1}) + leaf3, "space index"},
        {"map space past the slots", words({0, 1, 9000, 1}) + leaf3, "space index"},
        {"node count past the end", words({0, 0, 1000}) + leaf3, "node count"},
        {"node links itself", words({0, 0, 1, 0, 0, 0}) + zeroPlane + words({0}), "node link"},
        {"child links back to its parent",
         words({0, 0, 3, 1, 2, 0}) + zeroPlane + words({0}) + words({0, 0, 0}) + zeroPlane + words({0}) + leaf3, "node link"},
        {"two parents share a child",
         words({0, 0, 3, 1, 1, 0}) + zeroPlane + words({0}) + leaf3 + leaf3, "node link"},
        {"child past the node count", words({0, 0, 1, 1, 2, 0}) + zeroPlane + words({0}), "node link"},
        {"one child only", words({0, 0, 2, 1, none, 0}) + zeroPlane + words({0}) + leaf3, "node link"},
        {"listed space not loaded", words({0, 0, 1, none, none, 1, 12}) + zeroPlane + words({1}), "space index"},
        {"listed count past the end", words({0, 0, 1, none, none, 0x10000000u}) + zeroPlane + words({0, 0}), "node record"},
        {"record cut short", words({0, 0, 1, none, none, 1, 3}) + zeroPlane, "node record"},
    };
    for (const auto& c : cases) {
        writeTreeEntry(1, c.bytes);
        std::string reported;
        // Collects the report of this one read; the previous sink is put back before
        // loadTreeForMap runs, so its messages are not mixed in.
        const LogSink before = setLogSink([&reported](const char* text) { reported += text; });
        FlexFile archive(dir.file("treedat.flx").c_str(), win::GENERIC_READ, EnclosedSpaceSystem::treeEntries, 1);
        ASSERT_TRUE(archive.isOpen());
        // Reads the entry directly to see the refusal itself, which loadTreeForMap would cover up
        // by building a tree instead.
        EXPECT_FALSE(system->readTreeForMap(archive, 1)) << c.what;
        archive.close();
        setLogSink(before);
        if (c.reason) {
            EXPECT_NE(reported.find(c.reason), std::string::npos) << c.what << ": " << reported;
        }

        system->loadTreeForMap(1);
        ASSERT_NE(system->root(), nullptr) << c.what;
        EXPECT_EQ(system->mapSpaces(), (std::vector<std::int32_t>{3, 5, 7, 9})) << c.what;
        // The leaf used in the damaged entries lists only space 3, so finding space 5 shows that
        // the tree was built from the spaces and not taken from the file.
        EXPECT_EQ(spaceAt(Vector3(150, 50, 50)), 5) << c.what;
    }
}
