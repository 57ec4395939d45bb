/*
 * Keeps a placed model: a tree of nodes, the matrices that put it in the world, and its level of
 * detail, alpha and lighting state. Setters only mark cached results as out of date; updateMatrix
 * and updateTransforms rebuild them when asked, and update also transforms the meshes. Two flags
 * split the matrix work, so that a pure move avoids rebuilding rotation and scale. Other
 * subsystems hook in through process-wide function pointers, and destruction reports to them and
 * to a running draw walk.
 */
#include "scene/Element.h"

#include <algorithm>
#include <cstring>

#include "core/BackgroundLoader.h"
#include "core/CrashBox.h"
#include "scene/LightManager.h"
#include "scene/WorldView.h"

namespace {

// Hooks shared by all elements. Each is tested before use, so an unset one skips its step, and
// readHeader answers false.
Element::HeaderReader headerReader = nullptr;
Element::BodyRemover bodyRemover = nullptr;
Element::AnimationRelease animationRelease = nullptr;
Element::DestroyObserver destroyObserver = nullptr;
Element::DrawWalk* activeDrawWalk = nullptr;
const WorldView* billboardView = nullptr;

} // namespace

Element::Element() = default;

Element::~Element()
{
    // The observer runs first, while the nodes, body and list membership are still in place.
    if (destroyObserver)
        destroyObserver(this);
    if ((animController || animModel) && animationRelease)
        animationRelease(*this);
    if (collisionBody && bodyRemover)
        bodyRemover(collisionBody);
    if (drawList) {
        DList* successor = drawList->remove(this);
        if (activeDrawWalk) {
            // A walk over the draw list may be standing on this element. It gets the successor to
            // continue from, and currentGone warns it not to touch the deleted one.
            activeDrawWalk->left(this, successor);
            if (activeDrawWalk->current == this)
                activeDrawWalk->currentGone = true;
        }
    }
    delete root_;
}

void Element::setRoot(std::unique_ptr<ElementInstance> root)
{
    // The element owns its tree: the old one is deleted, and the flat chain starts again with the
    // new root alone.
    delete root_;
    root_ = root.release();
    lastNode_ = root_;
    ++nodeOrderVersion_;
    if (root_)
        root_->flatNext = nullptr;
    invalidateNodes();
}

void Element::setAnimationRelease(AnimationRelease release)
{
    animationRelease = release;
}

bool Element::hasAnimationRelease() { return animationRelease != nullptr; }

void Element::setDestroyObserver(DestroyObserver observer)
{
    destroyObserver = observer;
}

bool Element::hasDestroyObserver() { return destroyObserver != nullptr; }

void Element::setDrawWalk(DrawWalk* walk)
{
    activeDrawWalk = walk;
}

Element::DrawWalk* Element::drawWalk() { return activeDrawWalk; }

void Element::setBodyRemover(BodyRemover remover)
{
    bodyRemover = remover;
}

bool Element::hasBodyRemover() { return bodyRemover != nullptr; }

bool Element::readHeader(int appearance, Header& header)
{
    return headerReader && headerReader(appearance, header);
}

void Element::setHeaderReader(HeaderReader reader)
{
    headerReader = reader;
}

bool Element::hasHeaderReader() { return headerReader != nullptr; }

void Element::setBillboardView(const WorldView* view)
{
    billboardView = view;
}

void Element::forgetBillboardView(const WorldView* view)
{
    // Clears the pointer only if this view is still the one in use; a view set since then stays.
    if (billboardView == view)
        billboardView = nullptr;
}

void Element::setPosition(const Vector3& position)
{
    position_ = position;
    // invalidateNodes clears linearValid_, but a move leaves rotation and scale as they were, so
    // the flag is put back and updateMatrix need only replace the translation.
    const bool linear = linearValid_;
    invalidateNodes();
    linearValid_ = linear;
}

void Element::setOrientation(const Quaternion& orientation)
{
    // A bytewise comparison: equal values with different bits, such as 0 and -0, count as a change
    // and merely cost a rebuild.
    const bool same = std::memcmp(&orientation, &orientation_, sizeof orientation) == 0;
    orientation_ = orientation;
    const bool linear = linearValid_ && same;
    invalidateNodes();
    linearValid_ = linear;
}

void Element::setScale(const Vector3& scale)
{
    scale_ = scale;
    // The largest axis scales the radius so that it covers an uneven scale: (1, 2, 0.5) with a
    // model radius of 10 gives 20.
    const float m = std::max({scale.x, scale.y, scale.z});
    radius = m * modelRadius;
    if (root_) {
        root_->inheritedScale = (root_->flags & ElementInstance::IgnoreInheritedScale) ? 1.0f : m;
        if (root_->firstChild)
            root_->firstChild->propagateScale(root_->maxScale * m);
        if (root_->nextSibling)
            root_->nextSibling->propagateScale(m);
        root_->scaledRadius = root_->maxScale * root_->radius * root_->inheritedScale;
    }
    invalidateNodes();
}

void Element::setBoundingCentre(const Vector3& c)
{
    centre = c;
    // linearValid_ stays set, so the next updateMatrix takes its short path and recomputes the
    // world centre.
    matrixValid_ = false;
}

const Vector3& Element::getWorldCentre()
{
    updateMatrix();
    return worldCentre_;
}

void Element::setAlpha(int alpha)
{
    // Only the low byte is kept, so 256 becomes 0 rather than 255.
    alpha_ = alpha & 0xFF;
    if (root_)
        root_->setAlpha(-1, alpha_);
}

void Element::setCameraSpace(bool on)
{
    flags = on ? flags | FlagCameraSpace : flags & ~FlagCameraSpace;
    forEachNode([on](ElementInstance& node) {
        node.flags = on ? node.flags | ElementInstance::CameraSpace : node.flags & ~ElementInstance::CameraSpace;
    });
}

int Element::levelForDistance(std::int32_t s) const
{
    const int count = std::clamp(lodCount, 1, 4);
    // The last level takes every greater distance without its threshold being read. With three
    // levels and thresholds 500 and 1000, 700 gives level 1 and 5000 gives level 2.
    for (int i = 0; i < count; ++i)
        if (i == count - 1 || lodThresholds[i] >= s)
            return i;
    return 0;
}

void Element::setLevelOfDetail(int level)
{
    if (level < 0 || level >= lodCount || level == currentLod)
        return;
    currentLod = level;
    forEachNode([level](ElementInstance& node) {
        if (node.meshes())
            node.selectLevel(level);
    });
    // Applied again so that the stored alpha reaches the nodes with their new level selected.
    setAlpha(alpha_);
    if (lightManager)
        lightManager->invalidateElementLighting(this, 0);
    // Marks the nodes directly, because markAllStale may skip the pass when it has already run.
    forEachNode([](ElementInstance& node) { node.markStale(); });
    nodesUpdated = false;
}

bool Element::addNode(ElementInstance* node)
{
    if (!node)
        return false;
    // A new version makes the next markAllStale run again, so the added node is marked too.
    ++nodeOrderVersion_;
    if (!root_) {
        root_ = lastNode_ = node;
        node->flatNext = nullptr;
        return true;
    }
    // The first node became the root whatever its parent id; later ones must name a parent already
    // in the tree, with instance 0, or they are refused unlinked.
    if (node->parentNameId < 1)
        return false;
    ElementInstance* parent = nullptr;
    if (root_->nameId == node->parentNameId && root_->instance == 0)
        parent = root_;
    // The child is tested first because findNode takes a null start to mean the root.
    if (!parent && root_->firstChild)
        parent = findNode(node->parentNameId, root_->firstChild, 0);
    if (!parent && root_->nextSibling)
        parent = findNode(node->parentNameId, root_->nextSibling, 0);
    if (!parent)
        return false;
    // Following the link slots rather than the nodes lets an empty child list and the end of a
    // sibling chain be filled the same way, and keeps siblings in the order added.
    ElementInstance** link = &parent->firstChild;
    while (*link)
        link = &(*link)->nextSibling;
    *link = node;
    node->parent = parent;
    node->nextSibling = nullptr;
    node->flatNext = nullptr;
    if (lastNode_)
        lastNode_->flatNext = node;
    lastNode_ = node;
    return true;
}

ElementInstance* Element::findNode(std::int32_t nameId, ElementInstance* start, std::uint32_t instance) const
{
    return ElementInstance::findInChain(start ? start : root_, nameId, instance);
}

ElementInstance* Element::findNodeByInstance(ElementInstance* start, std::uint32_t instance) const
{
    for (ElementInstance* node = start ? start : root_; node; node = node->nextSibling) {
        if (node->instance == instance)
            return node;
        // This test is essential: a null start means the root, so recursing from a leaf would
        // begin the whole search again without end.
        if (node->firstChild)
            if (ElementInstance* found = findNodeByInstance(node->firstChild, instance))
                return found;
    }
    return nullptr;
}

void Element::updateMatrix()
{
    if (matrixValid_)
        return;
    if (linearValid_) {
        worldMatrix_.setTranslation(position_);
        inverseWorld_.setInverseTranslationOf(worldMatrix_);
    } else {
        worldMatrix_ = orientation_.toMatrix();
        worldMatrix_.scale(scale_.x, scale_.y, scale_.z);
        worldMatrix_.setTranslation(position_);
        // For a pure rotation the transpose is the inverse; it is kept apart from inverseWorld_,
        // which also undoes scale and translation.
        inverseRotation_ = orientation_.toTransposedMatrix();
        worldMatrix_.invert(inverseWorld_);
        linearValid_ = true;
    }
    worldCentre_ = worldMatrix_ * centre;
    matrixValid_ = true;
}

void Element::updateTransforms()
{
    // The nodes are about to be brought up to date, so the next markAllStale must not take its
    // early return.
    allStaleVersion_ = 0;
    updateMatrix();
    if (root_) {
        const Vector3* eye = billboardView ? &billboardView->eye() : nullptr;
        root_->updateWorldTransforms(inverseWorld_, inverseRotation_, worldMatrix_, eye);
    }
    nodesUpdated = true;
}

void Element::update()
{
    updateTransforms();
    forEachNode([](ElementInstance& node) { node.transformMesh(); });
}

void Element::markAllStale()
{
    // Skips the pass when these same nodes are already marked. At version 4 the mark is 5; adding
    // a node makes the version 5, 6 is expected, and the pass runs again. The added 1 keeps the
    // mark apart from the 0 that updateTransforms stores.
    if (allStaleVersion_ == nodeOrderVersion_ + 1)
        return;
    forEachNode([](ElementInstance& node) { node.markStale(); });
    allStaleVersion_ = nodeOrderVersion_ + 1;
}

void Element::invalidateNodes()
{
    markAllStale();
    nodesUpdated = false;
    matrixValid_ = false;
    linearValid_ = false;
}

void Element::invalidateNodeTransforms()
{
    markAllStale();
    nodesUpdated = false;
}

void Element::invalidateLighting(std::uint32_t lightFlags)
{
    if (lightManager)
        lightManager->invalidateElementLighting(this, lightFlags);
    // The element has not moved, so its own matrices stay valid.
    invalidateNodeTransforms();
}

void Element::stepMaterialFrames()
{
    forEachNode([](ElementInstance& node) {
        if (node.mesh())
            node.mesh()->stepMaterialFrames();
    });
}

void Element::setTalking(bool on)
{
    forEachNode([on](ElementInstance& node) {
        if (Mesh* mesh = node.mesh(); mesh && (mesh->flags & Mesh::AnimatedMaterials))
            for (Material& m : mesh->getMaterials())
                if (m.animationMode == Material::Speech)
                    m.animationState = on ? m.animationState | 2 : m.animationState & ~2;
    });
}

void Element::setMaterialMode6(bool run, bool forward)
{
    forEachNode([run, forward](ElementInstance& node) {
        if (Mesh* mesh = node.mesh(); mesh && (mesh->flags & Mesh::AnimatedMaterials))
            for (Material& m : mesh->getMaterials())
                if (m.animationMode == Material::Script)
                    m.animationState = static_cast<std::uint8_t>((m.animationState & ~3) | (run ? 1 : 0) |
                                                                 (forward ? 0 : 2));
    });
}

void Element::setMaterialFrame(int bitmapId, int frame)
{
    forEachNode([bitmapId, frame](ElementInstance& node) {
        if (node.mesh())
            node.mesh()->setMaterialFrame(bitmapId, frame);
    });
}

void Element::resetTriangleColours()
{
    forEachNode([](ElementInstance& node) {
        // Goes through every level of detail, not just the selected one, so a later level switch
        // shows restored colours too.
        for (Mesh* mesh = node.meshes(); mesh; mesh = mesh->nextLevel()) {
            if (!mesh->hasRecord())
                continue;
            std::vector<MeshTriangle>& triangles = mesh->getAttachTriangles();
            for (std::size_t i = 0; i < triangles.size(); ++i) {
                // One stored colour serves all corners of the triangle; the index must mean the
                // same triangle in the record and in the mesh.
                const std::uint8_t* colour = mesh->record().attachTriangle(static_cast<int>(i)) + 112;
                for (MeshCorner& c : triangles[i].corners)
                    std::copy_n(colour, 3, c.colour);
            }
        }
    });
}

Element* getAppearanceElement(int appearanceId)
{
    // Ids are 16-bit signed numbers.
    appearanceId = static_cast<std::int16_t>(appearanceId);
    if (appearanceId < 0 || appearanceId >= 8000)
        appearanceId = 0;
    Element* element = nullptr;
    BackgroundLoader::buildInstanceNow(&element, appearanceId);
    // Appearance 0 stands in for one that could not be built. It is not retried for itself, so the
    // result can still be null.
    if (!element && loaderB && appearanceId != 0) {
        logMessage("Appearance %d\n", appearanceId);
        BackgroundLoader::buildInstanceNow(&element, 0);
    }
    return element;
}
