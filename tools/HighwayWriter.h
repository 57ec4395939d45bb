#pragma once
// Writes highway.dat: the road network's nodes and edges in the stored form the highway manager
// reads (little-endian int32 node and edge counts, nodes of number, x, y, the edge block size,
// then each edge as uint16 from, to and point count, int32 length and the uint16 points).

#include <cstdint>
#include <string>
#include <vector>

struct HighwayWriterNode {
    std::int32_t number = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct HighwayWriterEdge {
    std::uint16_t from = 0;
    std::uint16_t to = 0;
    std::int32_t length = 0;               // world units; 0: the length of the polyline
    std::vector<std::uint16_t> points;     // the nodes passed in walking order, ending at to
};

class HighwayWriter {
public:
    static std::vector<std::uint8_t> bytes(const std::vector<HighwayWriterNode>& nodes,
                                           const std::vector<HighwayWriterEdge>& edges);
    // Replaces the file; false when it cannot be written.
    static bool write(const std::string& path, const std::vector<HighwayWriterNode>& nodes,
                      const std::vector<HighwayWriterEdge>& edges);
};
