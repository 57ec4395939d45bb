/*
 * Checks the type table and the type name archive against files and byte vectors built by the test
 * helpers. TypeTest cases fill one static table through Type::init, which reads a file, or
 * Type::load, which takes bytes, and then query it by index. Because that table outlives a test,
 * the fixture shuts it down after each case. TypeNameTest cases write an archive into a temporary
 * directory and open a TypeNameManager on it. Failure cases also swap in a log sink, so the exact
 * message can be compared along with the empty result.
 */
#include "world/Type.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CrashBox.h"
#include "tests/support/TempDir.h"
#include "tests/support/TypeFileWriter.h"
#include "world/TypeDataWriter.h"
#include "world/TypeNameManager.h"

namespace typetest {

using testsupport::makeType;

// Captures the log hook for the life of the object.
class LogCapture {
public:
    // The sink keeps a pointer to this object, so the object must stay where it is until the
    // destructor puts the previous sink back.
    LogCapture()
    {
        previous_ = setLogSink([this](const char* text) { lines.emplace_back(text); });
    }
    ~LogCapture() { setLogSink(previous_); }
    std::vector<std::string> lines;

private:
    LogSink previous_;
};

// The table is static, so without the shutdown here the types of one test would still be there for
// the next.
class TypeTest : public ::testing::Test {
protected:
    void TearDown() override { Type::shutdown(); }

    testsupport::TempDir dir_;
};

// 0xBEEF needs both bytes of a 16-bit value, so a writer or reader that dropped one would fail the
// comparison.
TEST_F(TypeTest, RecordsRoundTripFieldByField)
{
    const std::vector<Type> types = {
        makeType(0, 100, 0x80, 253, 40, 255),
        makeType(0, 0xBEEF, 0x48, 10, 100, 0),
        makeType(1, 7, 0x12, 255, 0, 9),
    };
    testsupport::writeTypesFile(dir_.file("types.dat"), types);
    // These are asserts because the loop below dereferences the entries; going on after a failed
    // load would crash the run.
    ASSERT_TRUE(Type::init(dir_.file("types.dat")));
    ASSERT_EQ(Type::typeCount(), 3);
    for (int n = 0; n < 3; ++n) {
        const Type* type = Type::get(n);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->baseType, types[n].baseType) << n;
        EXPECT_EQ(type->defaultAppearance, types[n].defaultAppearance) << n;
        EXPECT_EQ(type->flags, types[n].flags) << n;
        EXPECT_EQ(type->weight, types[n].weight) << n;
        EXPECT_EQ(type->volume, types[n].volume) << n;
        EXPECT_EQ(type->hitPoints, types[n].hitPoints) << n;
    }
    // Written again, the same bytes come out.
    std::vector<Type> loaded;
    for (int n = 0; n < 3; ++n)
        loaded.push_back(*Type::get(n));
    // Comparing whole files also covers bytes that the field checks above do not look at.
    EXPECT_EQ(TypeDataWriter::typesFile(loaded), TypeDataWriter::typesFile(types));
}

TEST_F(TypeTest, StoredLayoutIsLittleEndianWithUsecodeFieldsIgnored)
{
    // A record takes 16 bytes after the 8-byte header. The low byte comes first: 0x34, 0x12 reads
    // as 0x1234. The 0xFF bytes at both ends of the record fill the usecode slots, which must
    // still load as null and 0.
    std::vector<std::uint8_t> bytes = {
        1, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD,                                         // count 1, second word
        0xFF, 0xFF, 0xFF, 0xFF, 0x34, 0x12, 0x78, 0x56, 0x81, 0x02, 3, 4, 5, 6, 0xFF, 0xFF, // record 0
    };
    ASSERT_TRUE(Type::load(bytes));
    const Type* type = Type::get(0);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->baseType, 0x1234);
    EXPECT_EQ(type->defaultAppearance, 0x5678);
    EXPECT_EQ(type->flags, 0x81);
    EXPECT_EQ(type->flags2, 0x02);
    EXPECT_EQ(type->weight, 3);
    EXPECT_EQ(type->volume, 4);
    EXPECT_EQ(type->reserved, 5);
    EXPECT_EQ(type->hitPoints, 6);
    EXPECT_EQ(type->usecodeHandlers, nullptr);
    EXPECT_EQ(type->usecodeEvents, 0);
}

TEST_F(TypeTest, DamagedFilesLeaveAnEmptyDatabaseAndSayWhy)
{
    // With 8 header bytes and 16 per record this is 56 bytes, so the case that cuts the last
    // record keeps 55.
    const std::vector<std::uint8_t> good = TypeDataWriter::typesFile(testsupport::selfBasedTypes(3));
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* message; // null: loads
        int count;
    };
    // The count is unsigned: 0xFFFFFFFF must appear in the message as 4294967295, not as -1. A
    // count of zero is a valid file and logs nothing.
    std::vector<Case> cases = {
        {"empty file", {}, "Type::init - Type file is shorter than its header!", 0},
        {"header cut", {3, 0, 0, 0, 0, 0, 0}, "Type::init - Type file is shorter than its header!", 0},
        {"last record cut", {good.begin(), good.end() - 1}, "Type::init - Type file is too short for its 3 types!", 0},
        {"count far too large", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, "Type::init - Type file is too short for its 4294967295 types!", 0},
        {"no types", {0, 0, 0, 0, 0, 0, 0, 0}, nullptr, 0},
        {"bytes after the records", good, nullptr, 3},
    };
    // This relies on the case for trailing bytes being last in the list; a case added after it
    // would receive the extra byte instead.
    cases.back().bytes.push_back(0x55);
    for (const Case& c : cases) {
        // Five types are loaded first, so a count of 0 or 3 afterwards proves that init replaced
        // the old table rather than leaving it alone.
        ASSERT_TRUE(Type::load(TypeDataWriter::typesFile(testsupport::selfBasedTypes(5))));
        // Starting the capture after the load keeps any message from that load out of the
        // comparison.
        LogCapture log;
        testsupport::writeWholeFile(dir_.file("types.dat"), std::string(c.bytes.begin(), c.bytes.end()));
        EXPECT_EQ(Type::init(dir_.file("types.dat")), c.message == nullptr) << c.what;
        EXPECT_EQ(Type::typeCount(), c.count) << c.what;
        // The expected count doubles as the first index past the end: 0 for an empty table, 3 for
        // the good one.
        EXPECT_EQ(Type::get(c.count), nullptr) << c.what;
        if (c.message)
            EXPECT_EQ(log.lines, std::vector<std::string>{c.message}) << c.what;
        else
            EXPECT_TRUE(log.lines.empty()) << c.what;
    }
}

TEST_F(TypeTest, MissingFileFailsWithTheGamesMessage)
{
    // The earlier table must be gone after the failed init, so there has to be one to lose.
    ASSERT_TRUE(Type::load(TypeDataWriter::typesFile(testsupport::selfBasedTypes(2))));
    LogCapture log;
    EXPECT_FALSE(Type::init(dir_.file("types.dat")));
    EXPECT_EQ(log.lines, std::vector<std::string>{"Type::init - Unable to open type file!"});
    EXPECT_EQ(Type::typeCount(), 0);
    EXPECT_EQ(Type::get(0), nullptr);
}

// Four types make 0 to 3 valid; the checks sit on both sides of each end, with one index far
// outside.
TEST_F(TypeTest, LookupOutsideTheTableAnswersNull)
{
    ASSERT_TRUE(Type::load(TypeDataWriter::typesFile(testsupport::selfBasedTypes(4))));
    EXPECT_NE(Type::get(0), nullptr);
    EXPECT_NE(Type::get(3), nullptr);
    EXPECT_EQ(Type::get(4), nullptr);
    EXPECT_EQ(Type::get(-1), nullptr);
    EXPECT_EQ(Type::get(8191), nullptr);
}

TEST_F(TypeTest, BaseChainWalkEndsAtSelfBasedLoopingOrOutsideTypes)
{
    // 5 -> 3 -> 1 (ends its own chain); 6 -> 7 -> 6 loops; 8 -> 200 lies outside the table.
    std::vector<Type> types = testsupport::selfBasedTypes(9);
    types[5].baseType = 3;
    types[3].baseType = 1;
    types[1].flags = Type::flagContainer;
    types[3].hitPoints = 7;
    types[6].baseType = 7;
    types[7].baseType = 6;
    types[8].baseType = 200;
    ASSERT_TRUE(Type::load(TypeDataWriter::typesFile(types)));

    // The walk takes the condition as a callable and returns the index of the first type that
    // meets it, or -1.
    const auto container = [](const Type& t) { return (t.flags & Type::flagContainer) != 0; };
    const auto damageable = [](const Type& t) { return t.hitPoints != 0; };
    // Types 5 and 3 lack the flag, so the walk reaches 1. The next check stops at 3, whose hit
    // points are 7, and the one after shows that the starting type is itself tested.
    EXPECT_EQ(Type::findInChain(5, container), 1);
    EXPECT_EQ(Type::findInChain(5, damageable), 3);
    EXPECT_EQ(Type::findInChain(1, container), 1);
    EXPECT_EQ(Type::findInChain(0, container), -1);
    EXPECT_EQ(Type::findInChain(6, container), -1);
    // Type 8 fails the test and its base 200 is no entry, so the walk ends there. The last two
    // checks start outside the table.
    EXPECT_EQ(Type::findInChain(8, container), -1);
    EXPECT_EQ(Type::findInChain(9, container), -1);
    EXPECT_EQ(Type::findInChain(-1, container), -1);

    // The loop is cut at load: 7 -> 6, and 6 ends the chain.
    EXPECT_EQ(Type::get(6)->baseType, 6);
    EXPECT_EQ(Type::get(7)->baseType, 6);
    // A base outside the table is kept as stored; it is the walk that stops at it.
    EXPECT_EQ(Type::get(8)->baseType, 200);
}

TEST_F(TypeTest, SetClearsTheUsecodeEvents)
{
    Type type = makeType(4);
    // Starting from all bits set makes sure the 0 expected below was written by set.
    type.usecodeEvents = 0xFFFF;
    type.set(9, 254, 40, 1, 255);
    EXPECT_EQ(type.baseType, 9);
    EXPECT_EQ(type.weight, 254);
    EXPECT_EQ(type.volume, 40);
    EXPECT_EQ(type.reserved, 1);
    EXPECT_EQ(type.hitPoints, 255);
    EXPECT_EQ(type.usecodeEvents, 0);
}

class TypeNameTest : public ::testing::Test {
protected:
    testsupport::TempDir dir_;
};

TEST_F(TypeNameTest, EntriesByLength)
{
    // An entry holds a 4-byte number, a 2-byte shape and then the name. The number needs 4 bytes
    // and the shape 6, but a name counts only from 8 bytes on, so the 7-byte "x" has none. Entries
    // 0 and 7 stay empty.
    std::vector<std::vector<std::uint8_t>> entries(8);
    entries[1] = testsupport::typeNameEntry(42, 1234, "Bag of holding");
    entries[2] = testsupport::typeNameEntry(-5, -2, ""); // 6 bytes
    entries[3] = testsupport::typeNameEntry(7, 99, "x");  // 7 bytes
    entries[4] = testsupport::typeNameEntry(8, 100, "ab"); // 8 bytes
    entries[5] = {1, 2, 3, 4};                              // entry number only
    entries[6] = {1, 2, 3};                                 // too short for anything
    testsupport::writeTypeNameFile(dir_.file("typename.flx"), entries);

    TypeNameManager names(dir_.file("typename.flx"));
    ASSERT_TRUE(names.open(false));

    // Where a value is absent the getter returns false but still writes a fallback: 7041 for the
    // shape, -1 for the number. Entry 5 reads its bytes 1, 2, 3, 4 as 0x04030201.
    const struct {
        int type;
        int nameLength;
        const char* name;
        bool hasShape;
        std::int16_t shape;
        bool hasNumber;
        std::int32_t number;
    } cases[] = {
        {0, -1, nullptr, false, 7041, false, -1},
        {1, 14, "Bag of holding", true, 1234, true, 42},
        {2, -1, nullptr, true, -2, true, -5},
        {3, -1, nullptr, true, 99, true, 7},
        {4, 2, "ab", true, 100, true, 8},
        {5, -1, nullptr, false, 7041, true, 0x04030201},
        {6, -1, nullptr, false, 7041, false, -1},
        {7, -1, nullptr, false, 7041, false, -1},
        {8, -1, nullptr, false, 7041, false, -1},   // beyond the archive
        {-1, -1, nullptr, false, 7041, false, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(names.getNameLength(c.type), c.nameLength) << c.type;
        char buffer[32];
        // The filler reveals any byte written past the name, or any write at all when there is no
        // name.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(names.getName(c.type, buffer), c.name != nullptr) << c.type;
        if (c.name) {
            EXPECT_EQ(std::string(buffer, std::strlen(c.name)), c.name);
            EXPECT_EQ(buffer[std::strlen(c.name)], '#') << "no terminator is added";
        } else {
            EXPECT_EQ(buffer[0], '#') << "buffer untouched";
        }
        // Zero is neither fallback, so the checks below prove that the getters assign their output
        // even when they return false.
        std::int16_t shape = 0;
        std::int32_t number = 0;
        EXPECT_EQ(names.getGumpShape(c.type, shape), c.hasShape) << c.type;
        EXPECT_EQ(shape, c.shape) << c.type;
        EXPECT_EQ(names.getEntryNumber(c.type, number), c.hasNumber) << c.type;
        EXPECT_EQ(number, c.number) << c.type;
    }
    EXPECT_EQ(TypeNameManager::getDefaultGumpShape(), 7041);
}

TEST_F(TypeNameTest, ClosedOrMissingArchiveHasNoEntries)
{
    testsupport::writeTypeNameFile(dir_.file("typename.flx"), {testsupport::typeNameEntry(1, 2, "Avatar")});
    {
        // The inner scope ends this manager's life before the second one is built; the global
        // pointer is set on construction and must be null again after destruction.
        TypeNameManager missing(dir_.file("typename-fr.flx"));
        EXPECT_EQ(typeNameManager, &missing);
        EXPECT_FALSE(missing.open(false));
        EXPECT_FALSE(std::filesystem::exists(dir_.file("typename-fr.flx"))) << "a missing archive is not created";
        std::int16_t shape = 0;
        EXPECT_FALSE(missing.getGumpShape(0, shape));
        EXPECT_EQ(shape, 7041);
    }
    EXPECT_EQ(typeNameManager, nullptr);

    TypeNameManager names(dir_.file("typename.flx"));
    ASSERT_TRUE(names.open(false));
    EXPECT_EQ(names.getNameLength(0), 6);
    // Closing drops access to the entries but not the path, so the same object can be opened
    // again.
    names.close();
    EXPECT_FALSE(names.isOpen());
    EXPECT_EQ(names.getNameLength(0), -1);
    ASSERT_TRUE(names.open(false));
    EXPECT_EQ(names.getNameLength(0), 6);
}

} // namespace typetest
