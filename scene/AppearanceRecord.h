#pragma once
// A checked view of one appearance record (an entry of the appearance archive): its header and
// offset table, with every node record and mesh block offset checked to lie inside the entry.
// Mesh records themselves are checked when a Mesh is made of them (MeshRecord).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "scene/Element.h"

class AppearanceRecord {
public:
    static constexpr std::size_t HeaderSize = 144;
    static constexpr std::size_t NodeRecordSize = 48;
    // More nodes than any model has; a larger count is taken for damage.
    static constexpr int MaxNodes = 1024;

    // Checks bytes; false with the reason in error() when the record cannot be used.
    bool parse(std::span<const std::uint8_t> bytes);
    const std::string& error() const { return error_; }

    int nodeCount() const { return nodeCount_; }
    int lodCount() const { return lodCount_; }
    // The record's element header (bytes 8..43, 44..45 and 48..71).
    Element::Header header() const;
    // Fills the element's fields from the header: bounds, cylinder, mass properties, thresholds.
    void applyHeader(Element& element) const;
    // Node i's stored fields into a new node (name ids, scale, bind position and orientation).
    void readNode(int i, ElementInstance& node) const;
    // The offset of node i's mesh block at level, or 0 when the block holds no mesh.
    std::uint32_t meshOffset(int i, int level) const;

    // The header alone from at least 72 bytes; false when shorter.
    static bool readHeader(std::span<const std::uint8_t> bytes, Element::Header& header);

private:
    std::uint32_t tableEntry(int i, int k) const;

    std::span<const std::uint8_t> bytes_;
    int nodeCount_ = 0;
    int lodCount_ = 1;
    std::string error_;
};
