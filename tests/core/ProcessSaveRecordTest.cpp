/*
 * Checks how a process is written to a save file and read back as a fixed record of nine 32-bit
 * numbers and a 100-byte name. Saving and loading answer the number of items handled, so 10 means
 * a whole record. One sample process, brought into a known state through the scheduler, feeds the
 * layout and round-trip tests. The others feed cut or odd bytes straight to the record.
 */
#include "core/Process.h"
#include "core/ProcessSaveRecord.h"
#include "core/ProcessTable.h"
#include "core/SaveStream.h"
#include "tests/core/ScriptProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "tests/support/MemoryFile.h"

namespace {

using testsupport::Bytes;
using testsupport::contentsOf;
using testsupport::File;
using testsupport::fileWith;

// Builds the expected bytes by shifting, lowest byte first, so the result does not depend on the
// machine's own byte order; 63 becomes 3F 00 00 00.
void putLE32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

class ProcessSaveRecordTest : public ProcessTableFixture {
protected:
    // Pid 1 waiting for pid 0, sleeping 3, run limit 7 after 2 runs, mask 63, reserved bit set.
    ScriptProcess* makeSample()
    {
        // Created first, so it gets pid 0 and P gets pid 1.
        ScriptProcess* target = new ScriptProcess(world, "T");
        ScriptProcess* p = new ScriptProcess(world, "P");
        // The two runs must come before the sleep and the wait, since a sleeping or suspended
        // process is skipped and its run count would stay at 0.
        runProcesses();
        runProcesses();
        p->setRunLimit(7);
        p->setRunMask(63);
        p->setReservedFlag(1);
        p->sleep(3);
        // Suspends P and sets its wait link, which accounts for two of the flags in the expected
        // record.
        p->waitFor(target);
        return p;
    }
};

TEST_F(ProcessSaveRecordTest, WritesTheTenItemsLittleEndianIn136Bytes)
{
    ScriptProcess* p = makeSample();
    File file(std::tmpfile());
    EXPECT_EQ(p->save(file.get()), 10);

    Bytes expected;
    putLE32(expected, 1);            // pid
    putLE32(expected, 0xFFFFFFFFu);  // kind -1
    putLE32(expected, 3);            // sleepCount
    putLE32(expected, 7);            // runLimit
    putLE32(expected, 2);            // runCount
    // Nobody waits for P. The 0 that follows is the pid of T, not an empty value.
    putLE32(expected, 0xFFFFFFFFu);  // waiterPid -1
    putLE32(expected, 0);            // waitedForPid
    putLE32(expected, 63);           // runMask
    putLE32(expected, Process::FlagSleeping | Process::FlagSuspended | Process::FlagWaitLink |
                          Process::FlagReserved | Process::FlagRunLimited);
    const char name[] = "ScriptProcess";
    // Copies the 13 letters without the terminator; the resize then fills the rest of the name
    // with 87 zero bytes, 36 + 13 + 87 = 136.
    expected.insert(expected.end(), name, name + sizeof name - 1);
    expected.resize(ProcessSaveRecord::ByteSize, 0);

    EXPECT_EQ(contentsOf(file.get()), expected);
}

TEST_F(ProcessSaveRecordTest, RoundTripRestoresEveryFieldButTheNameAndRewritesTheSameBytes)
{
    ScriptProcess* saved = makeSample();
    File first(std::tmpfile());
    ASSERT_EQ(saved->save(first.get()), 10);
    const Bytes written = contentsOf(first.get());

    // Registration is off so that the second process takes no slot of its own; pid 1, which it is
    // about to load, is still held by the saved one.
    setProcessRegistrationEnabled(false);
    ScriptProcess* loaded = new ScriptProcess(world, "L");
    setProcessRegistrationEnabled(true);
    // A name unlike the stored one, to show that loading does not touch it.
    loaded->setName("Renamed");
    File in = fileWith(written);
    EXPECT_EQ(loaded->load(in.get()), 10);

    EXPECT_EQ(loaded->getPid(), 1);
    EXPECT_EQ(loaded->getKind(), -1);
    EXPECT_EQ(loaded->getSleepCount(), 3);
    EXPECT_EQ(loaded->getRunLimit(), 7u);
    EXPECT_EQ(loaded->getRunCount(), 2u);
    EXPECT_EQ(loaded->getWaiterPid(), -1);
    EXPECT_EQ(loaded->getWaitedForPid(), 0);
    EXPECT_EQ(loaded->getRunMask(), 63u);
    EXPECT_EQ(loaded->getFlags(), saved->getFlags());
    EXPECT_STREQ(loaded->getName(), "Renamed") << "the stored name is dropped";

    // The name is the one thing loading left different, so it has to be put back before the bytes
    // can match.
    loaded->setName("ScriptProcess");
    File second(std::tmpfile());
    ASSERT_EQ(loaded->save(second.get()), 10);
    EXPECT_EQ(contentsOf(second.get()), written);
    // Back to the pid of an unregistered process before the delete, as slot 1 belongs to the saved
    // one.
    loaded->setPid(-1);   // never reregistered
    delete loaded;
}

TEST_F(ProcessSaveRecordTest, ShortFileAnswersTheItemsReadAndKeepsTheRest)
{
    // The values compared below all differ from the defaults, so an item that was read can be told
    // from one that was not.
    ProcessSaveRecord full;
    full.pid = 5;
    full.kind = 1;
    full.sleepCount = 2;
    full.runLimit = 9;
    full.runCount = 4;
    full.waiterPid = 6;
    full.waitedForPid = 8;
    full.runMask = 127;
    full.flags = 0x21;
    std::strcpy(full.name, "Stored");
    File source(std::tmpfile());
    ASSERT_EQ(full.write(source.get()), 10);
    const Bytes bytes = contentsOf(source.get());
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(ProcessSaveRecord::ByteSize));

    const struct {
        std::size_t length;
        // Only whole items count: 35 bytes hold 8 numbers and a piece of the ninth. The name needs
        // all of its 100 bytes, so 135 still answers 9.
        int items;
    } cuts[] = {{0, 0}, {3, 0}, {4, 1}, {12, 3}, {35, 8}, {36, 9}, {135, 9}, {136, 10}};
    for (const auto& cut : cuts) {
        File in = fileWith(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut.length)));
        // Makes this file the current stream for the length of the pass, which is where
        // read(nullptr) takes its bytes from.
        SaveStreamScope scope(in.get());
        ProcessSaveRecord record;   // defaults: pid -1, kind -1, sleepCount 0, ...
        EXPECT_EQ(record.read(nullptr), cut.items) << cut.length << " bytes";
        // A short record leaves the stream failed: nothing after it is read.
        EXPECT_EQ(SaveStream::error, cut.items < 10) << cut.length << " bytes";
        EXPECT_EQ(record.pid, cut.items >= 1 ? 5 : -1) << cut.length << " bytes";
        EXPECT_EQ(record.sleepCount, cut.items >= 3 ? 2 : 0) << cut.length << " bytes";
        EXPECT_EQ(record.runLimit, cut.items >= 4 ? 9u : 0u) << cut.length << " bytes";
        EXPECT_EQ(record.flags, cut.items >= 9 ? 0x21u : 0u) << cut.length << " bytes";
        EXPECT_STREQ(record.name, cut.items == 10 ? "Stored" : "") << cut.length << " bytes";
    }
}

TEST_F(ProcessSaveRecordTest, StoredNameWithoutTerminatorIsCutToNinetyNineCharacters)
{
    // Nine numbers of zero, then a name field of 100 letters with no end.
    Bytes bytes(36, 0);
    bytes.resize(ProcessSaveRecord::ByteSize, 'x');
    File in = fileWith(bytes);
    ProcessSaveRecord record;
    EXPECT_EQ(record.read(in.get()), 10);
    // The last of the 100 bytes is given up for the terminator.
    EXPECT_EQ(std::strlen(record.name), 99u);
}

} // namespace
