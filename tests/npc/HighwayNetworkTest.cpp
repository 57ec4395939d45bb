// The road network as read from highway.dat: nodes, edges and their points, and files whose counts
// or edges claim more than they hold.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/FileProblems.h"
#include "npc/HighwayNetwork.h"
#include "tests/support/TempDir.h"

namespace {

void putNetwork16(std::string& out, std::uint16_t v)
{
    // Low byte first, whatever the host's byte order: 0x1234 goes out as 34 12.
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void putNetwork32(std::string& out, std::uint32_t v)
{
    // The low half goes first to keep the same order across four bytes: 2000, or 0x07D0, becomes
    // D0 07 00 00.
    putNetwork16(out, static_cast<std::uint16_t>(v));
    putNetwork16(out, static_cast<std::uint16_t>(v >> 16));
}

// The point count is not a field: edgeBytes takes it from the vector, so an edge can claim more
// points than it has only if its block is cut short.
struct Edge {
    std::uint16_t from, to;
    std::int32_t length;
    std::vector<std::uint16_t> points;
};

std::string edgeBytes(const Edge& e)
{
    // A record takes 10 bytes and two more for each point, so road takes 14.
    std::string out;
    putNetwork16(out, e.from);
    putNetwork16(out, e.to);
    putNetwork16(out, static_cast<std::uint16_t>(e.points.size()));
    putNetwork32(out, static_cast<std::uint32_t>(e.length));
    for (std::uint16_t p : e.points)
        putNetwork16(out, p);
    return out;
}

// Nodes 10, 11 and 12 on a line; edgeCount and blockSize are as given, the block is what follows.
std::string network(std::int32_t edgeCount, std::uint32_t blockSize, const std::string& block)
{
    // Two counts, three nodes of 12 bytes and the block size put the block at byte 48. The edge
    // count and block size are written unchecked, so that a test can claim more than the block
    // holds.
    std::string out;
    putNetwork32(out, 3);
    putNetwork32(out, static_cast<std::uint32_t>(edgeCount));
    for (int i = 0; i < 3; ++i) {
        putNetwork32(out, static_cast<std::uint32_t>(10 + i));
        putNetwork32(out, static_cast<std::uint32_t>(1000 * i));
        putNetwork32(out, static_cast<std::uint32_t>(-500));
    }
    putNetwork32(out, blockSize);
    return out + block;
}

std::string network(const std::vector<Edge>& edges)
{
    // The consistent form: count and size are taken from the edges themselves.
    std::string block;
    for (const Edge& e : edges)
        block += edgeBytes(e);
    return network(static_cast<std::int32_t>(edges.size()), static_cast<std::uint32_t>(block.size()), block);
}

std::span<const std::uint8_t> networkBytes(const std::string& s)
{
    // The span only views the string. A temporary passed in lives until the end of the full
    // expression, which covers the read call it is used in.
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Points leave out the from-node and end at the to-node. The way back is an edge of its own, with
// its own length.
const Edge road{10, 12, 2000, {11, 12}};
const Edge back{12, 10, 2100, {11, 10}};

} // namespace

TEST(HighwayNetwork, ReadsNodesEdgesAndPoints)
{
    HighwayNetwork net;
    ASSERT_TRUE(net.read(networkBytes(network({road, back})), "highway.dat"));
    ASSERT_EQ(net.nodes().size(), 3u);
    EXPECT_EQ(net.nodes()[2].number, 12);
    EXPECT_EQ(net.nodes()[2].x, 2000);
    EXPECT_EQ(net.nodes()[2].y, -500);
    ASSERT_EQ(net.edges().size(), 2u);
    EXPECT_EQ(net.edges()[1].points, (std::vector<std::uint16_t>{11, 10}));
    // The answer is the position in nodes(), not the node's number.
    EXPECT_EQ(net.findNode(11), 1);
    EXPECT_EQ(net.findNode(13), -1);
    EXPECT_EQ(net.findEdge(12, 10), 1);
    // Node 11 lies on the road from 10, but passing through a node makes no edge to it.
    EXPECT_EQ(net.findEdge(10, 11), -1);
    EXPECT_EQ(net.edgeLength(10, 12), 2000);
    EXPECT_EQ(net.edgeLength(11, 12), -1);
}

TEST(HighwayNetwork, DropsBadEdgesAndRefusesCountsPastTheFile)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool accepted;
        std::vector<std::int32_t> edgesFrom;  // from-nodes of the edges kept
    };
    const std::string roadBytes = edgeBytes(road);
    // A bad edge is dropped and the good ones stay in order, while counts or sizes the file cannot
    // hold refuse it whole. Five edges claimed over one record still keep that one. In "points
    // past the block" the size is 14 + 11 = 25 where the two edges need 28, so the second edge's
    // header fits but its points do not.
    const Case cases[] = {
        {"an edge without points", network({road, Edge{10, 11, 5, {}}, back}), true, {10, 12}},
        {"a point not in the network", network({Edge{10, 12, 5, {13, 12}}, back}), true, {12}},
        {"a from-node not in the network", network({Edge{9, 12, 5, {12}}, road}), true, {10}},
        {"a road that does not end at its to-node", network({Edge{10, 12, 5, {11}}, road}), true, {10}},
        {"an edge count past the block", network(5, static_cast<std::uint32_t>(roadBytes.size()), roadBytes), true,
         {10}},
        {"points past the block", network(2, static_cast<std::uint32_t>(roadBytes.size()) + 11,
                                           roadBytes + edgeBytes(Edge{12, 10, 5, {11, 10}})), true, {10}},
        {"a block past the file", network(1, 4000, roadBytes), false, {}},
        {"a node count past the file", network({road}).replace(0, 4, std::string("\xff\xff\xff\x0f", 4)), false, {}},
        {"a negative edge count", network(-1, 0, ""), false, {}},
        {"shorter than the counts", std::string("\x03\x00", 2), false, {}},
    };
    for (const Case& c : cases) {
        HighwayNetwork net;
        // Every problem reaches the player, naming the file.
        std::vector<std::string> reported;
        // The sink refers to a local of this pass, so it must be taken out before the next one
        // begins.
        FileProblems::setSink([&](const std::string& line) { reported.push_back(line); });
        EXPECT_EQ(net.read(networkBytes(c.bytes), "highway.dat"), c.accepted) << c.what;
        FileProblems::setSink(nullptr);
        // One report for each file, whether it was accepted with edges dropped or refused.
        ASSERT_EQ(reported.size(), 1u) << c.what;
        // Searching backward from position 0 can match only at the start, so this checks the
        // prefix.
        EXPECT_EQ(reported[0].rfind("highway.dat is damaged: ", 0), 0u) << reported[0];
        std::vector<std::int32_t> from;
        for (const HighwayEdge& e : net.edges())
            from.push_back(e.from);
        EXPECT_EQ(from, c.edgesFrom) << c.what;
        // A refusal clears the nodes too, even where the node table itself was sound, as with the
        // block past the file.
        if (!c.accepted) {
            EXPECT_TRUE(net.nodes().empty()) << c.what;
        }
    }
}

TEST(HighwayNetwork, ReadsTheFileAndLeavesAnEmptyNetworkWithoutOne)
{
    testsupport::TempDir folder;
    HighwayNetwork net;
    EXPECT_FALSE(net.readFile(folder.file("highway.dat")));
    EXPECT_TRUE(net.edges().empty());
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read.
    std::ofstream(folder.file("highway.dat"), std::ios::binary) << network({road});
    EXPECT_TRUE(net.readFile(folder.file("highway.dat")));
    EXPECT_EQ(net.edgeLength(10, 12), 2000);

    // A pipe in the file's place is refused at once and reported.
    ASSERT_EQ(::mkfifo(folder.file("pipe.dat").c_str(), 0600), 0);
    std::vector<std::string> reported;
    FileProblems::setSink([&](const std::string& line) { reported.push_back(line); });
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a
    // reader that did not check the file type first would hang the test.
    EXPECT_FALSE(net.readFile(folder.file("pipe.dat")));
    FileProblems::setSink(nullptr);
    // The road read just before must be gone: a failed read does not keep the earlier network.
    EXPECT_TRUE(net.edges().empty());
    EXPECT_EQ(reported, std::vector<std::string>{folder.file("pipe.dat") + " is not a regular file"});
}
