// The tree archive's entries: version 0, the map's space indices, then the nodes in pre-order.

#include "core/CrashBox.h"
#include "core/FlexFile.h"
#include "core/detail/LittleEndian.h"
#include "motion/spaces/EnclosedSpaceSystem.h"

#include <bit>
#include <unordered_map>

namespace {

// Eight fields of four bytes: two children, the list length, four plane values and the count. A
// node with an empty list takes exactly this much.
constexpr std::size_t nodeRecordLeast = 32;  // children, list length, plane and count

// Reads little-endian fields with every read checked against the end.
class FieldReader {
public:
    // Only a reference is kept, so the vector must outlive the reader.
    explicit FieldReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    bool u32(std::uint32_t& value)
    {
        // at_ moves only after this check and so never passes the end, which keeps the unsigned
        // subtraction from wrapping.
        if (bytes_.size() - at_ < 4)
            return false;
        value = detail::loadU32(bytes_.data() + at_);
        at_ += 4;
        return true;
    }
    bool i32(std::int32_t& value)
    {
        std::uint32_t raw = 0;
        const bool read = u32(raw);
        // A failed read leaves 0 here, while a stored 0xFFFFFFFF becomes -1, the mark for no
        // child.
        value = static_cast<std::int32_t>(raw);
        return read;
    }
    bool f32(float& value)
    {
        std::uint32_t raw = 0;
        const bool read = u32(raw);
        value = std::bit_cast<float>(raw);
        return read;
    }
    std::size_t left() const { return bytes_.size() - at_; }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_ = 0;
};

void appendF32(std::vector<std::uint8_t>& out, float v) { detail::appendU32(out, std::bit_cast<std::uint32_t>(v)); }

} // namespace

bool EnclosedSpaceSystem::readTreeForMap(FlexFile& archive, std::int32_t map)
{
    const std::int32_t size = archive.entrySize(map);
    if (size < 4)
        return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (archive.readEntry(map, bytes.data(), size, 0) != size)
        return false;
    FieldReader in(bytes);
    std::uint32_t version = 0;
    // Another version is turned down without a log line, unlike the damage reported through refuse
    // below.
    if (!in.u32(version) || version != 0)
        return false;

    // Everything is read aside and taken over only when the whole entry matches the spaces.
    auto refuse = [map](const char* why) {
        logMessage("Space tree of map %d is damaged (%s): it is built anew.", static_cast<int>(map), why);
        return false;
    };
    // The index is compared unsigned, so a stored negative number becomes huge and fails the range
    // test. An empty slot gives null just the same.
    auto loadedSpace = [this](std::uint32_t index) { return index < spaceSlots ? spaces_[index].get() : nullptr; };

    std::uint32_t spaceCount = 0;
    // Dividing what is left avoids an overflowing product and bounds the reserve below: with 40
    // bytes left, at most 10 indices are accepted. After this test the reads in the loop cannot
    // run out, so their results are ignored.
    if (!in.u32(spaceCount) || spaceCount > in.left() / 4)
        return refuse("space count");
    std::vector<std::int32_t> list;
    list.reserve(spaceCount);
    for (std::uint32_t i = 0; i < spaceCount; ++i) {
        std::uint32_t index = 0;
        in.u32(index);
        if (!loadedSpace(index))
            return refuse("space index");
        list.push_back(static_cast<std::int32_t>(index));
    }
    std::uint32_t nodeCount = 0;
    // The same bound for whole records: 100 bytes left allow at most 3 nodes, before any node is
    // allocated.
    if (!in.u32(nodeCount) || nodeCount > in.left() / nodeRecordLeast)
        return refuse("node count");

    SpaceTreeNode::Store store;
    store.reserve(nodeCount);
    // All nodes exist before the first record is read, because a record names children that come
    // later in the entry.
    for (std::uint32_t i = 0; i < nodeCount; ++i)
        store.push_back(std::make_unique<SpaceTreeNode>());
    std::vector<bool> linked(nodeCount, false);
    // A child stands after its parent in pre-order and has one parent, so links never form a cycle.
    auto child = [&](std::uint32_t parent, std::int32_t position, SpaceTreeNode*& link) {
        if (position == -1)
            return true;
        // The comparison is made in 64 bits so that a negative position stays negative and fails
        // here; only then is the cast to unsigned harmless. Position 0 can never be a child, which
        // keeps the first node as the root.
        if (position <= static_cast<std::int64_t>(parent) || static_cast<std::uint32_t>(position) >= nodeCount ||
            linked[position])
            return false;
        linked[position] = true;
        link = store[position].get();
        return true;
    };
    for (std::uint32_t i = 0; i < nodeCount; ++i) {
        SpaceTreeNode& node = *store[i];
        std::int32_t front = 0;
        std::int32_t back = 0;
        std::uint32_t listed = 0;
        if (!in.i32(front) || !in.i32(back) || !in.u32(listed) || listed > in.left() / 4)
            return refuse("node record");
        // A node has both children or neither; one alone is refused.
        if ((front == -1) != (back == -1) || !child(i, front, node.front) || !child(i, back, node.back))
            return refuse("node link");
        for (std::uint32_t k = 0; k < listed; ++k) {
            std::uint32_t index = 0;
            in.u32(index);
            EnclosedSpace* listedSpace = loadedSpace(index);
            if (!listedSpace)
                return refuse("space index");
            listedSpace->index = static_cast<std::int16_t>(index);
            // The corners are left empty: the plane is read from the entry below and no split runs
            // on this path.
            node.entries.push_back(SpaceTreeEntry{listedSpace, {}});
        }
        if (!in.f32(node.plane.normal.x) || !in.f32(node.plane.normal.y) || !in.f32(node.plane.normal.z) ||
            !in.f32(node.plane.d) || !in.i32(node.count))
            return refuse("node record");
    }

    // Nothing below can refuse the entry any more, so the old tree may go.
    clearTree();
    currentMap_ = map;
    mapSpaces_ = std::move(list);
    for (std::int32_t index : mapSpaces_)
        spaces_[index]->index = static_cast<std::int16_t>(index);
    nodes_ = std::move(store);
    // Pre-order puts the root first. An entry with no nodes is accepted and leaves a null root.
    root_ = nodes_.empty() ? nullptr : nodes_.front().get();
    return true;
}

bool EnclosedSpaceSystem::writeTreeForMap(FlexFile& archive, std::int32_t map)
{
    // Without a tree and without map spaces the entry is 12 bytes: version, space count 0 and node
    // count 0.
    std::vector<std::uint8_t> out;
    detail::appendU32(out, 0);
    detail::appendU32(out, static_cast<std::uint32_t>(mapSpaces_.size()));
    for (std::int32_t index : mapSpaces_)
        detail::appendU32(out, static_cast<std::uint32_t>(index));

    std::vector<const SpaceTreeNode*> order;
    if (root_) {
        // The back child is pushed first so that the front child is popped first. A root A with
        // children B and C, where B has D and E, gives A, B, D, E, C. Every child thus follows its
        // parent, as readTreeForMap demands.
        std::vector<const SpaceTreeNode*> pending{root_};
        while (!pending.empty()) {
            const SpaceTreeNode* node = pending.back();
            pending.pop_back();
            order.push_back(node);
            if (!node->isLeaf()) {
                pending.push_back(node->back);
                pending.push_back(node->front);
            }
        }
    }
    // Positions are settled before any record is written, since a record names nodes that follow
    // it. In the example above, A writes 1 and 4 and B writes 2 and 3.
    std::unordered_map<const SpaceTreeNode*, std::int32_t> position;
    for (std::size_t i = 0; i < order.size(); ++i)
        position[order[i]] = static_cast<std::int32_t>(i);

    detail::appendU32(out, static_cast<std::uint32_t>(order.size()));
    for (const SpaceTreeNode* node : order) {
        const bool leaf = node->isLeaf();
        detail::appendU32(out, static_cast<std::uint32_t>(leaf ? -1 : position[node->front]));
        detail::appendU32(out, static_cast<std::uint32_t>(leaf ? -1 : position[node->back]));
        detail::appendU32(out, static_cast<std::uint32_t>(node->entries.size()));
        // This relies on index holding the slot number, which both ways of making the tree set.
        for (const SpaceTreeEntry& entry : node->entries)
            detail::appendU32(out, static_cast<std::uint32_t>(entry.space->index));
        appendF32(out, node->plane.normal.x);
        appendF32(out, node->plane.normal.y);
        appendF32(out, node->plane.normal.z);
        appendF32(out, node->plane.d);
        detail::appendU32(out, static_cast<std::uint32_t>(node->count));
    }
    const auto size = static_cast<std::int32_t>(out.size());
    return archive.writeEntry(map, out.data(), size, AllocInPlace) == size;
}
