// Element: building the node tree and meshes from an appearance record.

#include "scene/Element.h"

#include "scene/AppearanceRecord.h"
#include "scene/ModelBuilder.h"

// On failure the element is not rolled back. A record that does not parse leaves it untouched, but
// a damaged mesh is found after the header has been applied and earlier nodes may have joined the
// tree. The node and chain in hand are freed by their unique_ptrs.
bool Element::loadAppearance(int slot, std::span<const std::uint8_t> entry, std::string* error)
{
    AppearanceRecord record;
    if (!record.parse(entry)) {
        if (error)
            *error = record.error();
        return false;
    }
    record.applyHeader(*this);
    for (int i = 0; i < record.nodeCount(); ++i) {
        auto node = std::make_unique<ElementInstance>();
        record.readNode(i, *node);
        std::unique_ptr<Mesh> chain;
        std::uint32_t flags = 0;
        for (int level = 0; level < record.lodCount(); ++level) {
            // Offset 0 means no mesh at that level, and the chain closes up over the gap: offsets
            // 0, 400, 900 give a chain of two whose first mesh came from level 1.
            const std::uint32_t offset = record.meshOffset(i, level);
            if (offset == 0)
                continue;
            auto mesh = std::make_unique<Mesh>();
            if (!mesh->initFromArchive(slot, entry, offset)) {
                if (error)
                    *error = "mesh record of node " + std::to_string(i) + " at level " + std::to_string(level) +
                             " is damaged";
                return false;
            }
            if (!chain) {
                // The billboard bits come from the first mesh present; later levels do not add
                // theirs.
                flags = mesh->record().flags & ElementInstance::BillboardFlags;
                chain = std::move(mesh);
            } else {
                chain->appendLevel(std::move(mesh));
            }
        }
        node->setMeshChain(std::move(chain));
        node->flags |= flags;
        // The tree links nodes by raw pointer and owns them, so ownership is given up before
        // addNode and taken back by the delete when it refuses.
        ElementInstance* raw = node.release();
        // A node whose parent is not found stays out of the tree.
        if (!addNode(raw))
            delete raw;
    }
    // Scale is handed down through child and sibling links, so this waits until the last node is
    // linked.
    if (root_)
        root_->propagateScale(1.0f);
    return true;
}

void Element::initFromBuilder(const ModelBuilder& b)
{
    setBoundingCentre(b.centre);
    radius = modelRadius = b.radius;
    cylinderHeight = baseCylinderHeight = b.cylinderHeight;
    cylinderRadius = baseCylinderRadius = b.cylinderRadius;
    collisionShape = b.collisionShape;
    minimum = b.boxMinimum;
    maximum = b.boxMaximum;
    centreOfMass = b.centreOfMass;
    mass = b.mass;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            inverseInertia[r][c] = b.inverseInertia[r][c];
    inertiaValid = b.inertiaValid;
    lodCount = b.lodCount;
    for (int k = 0; k < 4; ++k)
        lodThresholds[k] = b.lodThresholds[k];
}
