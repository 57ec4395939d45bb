/*
 * Keeps a node's place in the model tree: its local placement, its chain of mesh levels, and the
 * world transforms, scale and alpha derived from the nodes above. Setters change local values and
 * mark the node Stale; updateWorldTransforms later walks from parents to children, and updateOne
 * rebuilds the stale nodes and clears the flag. transformMesh uses the world transform from that
 * walk, so it belongs after it. Marking a node does not mark its children, so code that moves a
 * node has to see to its subtree as well.
 */
#include "scene/ElementInstance.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <vector>

#include "core/CrashBox.h"
#include "scene/LightManager.h"

ElementInstance::ElementInstance() = default;

// Takes the children and also the siblings that follow, so a node must be unlinked and its
// nextSibling cleared before it is deleted alone.
ElementInstance::~ElementInstance()
{
    // Siblings are deleted in a loop, not by recursion along the chain.
    delete firstChild;
    ElementInstance* sibling = nextSibling;
    nextSibling = nullptr;
    while (sibling) {
        ElementInstance* next = sibling->nextSibling;
        sibling->nextSibling = nullptr;
        delete sibling;
        sibling = next;
    }
}

void ElementInstance::setMeshChain(std::unique_ptr<Mesh> chain)
{
    meshes_ = std::move(chain);
    mesh_ = meshes_.get();
    localCentre = mesh_ && mesh_->hasRecord() ? mesh_->record().centre : Vector3();
    radius = mesh_ && mesh_->hasRecord() ? mesh_->record().radius : 0.0f;
    updateScaledRadius();
}

void ElementInstance::swapMeshes(ElementInstance& other)
{
    std::swap(meshes_, other.meshes_);
    std::swap(mesh_, other.mesh_);
    std::swap(localCentre, other.localCentre);
    std::swap(radius, other.radius);
    // Scale stays with the node, so both scaled radii are worked out anew. The swapped meshes may
    // still hold world positions made for the other node, hence the cleared flags.
    updateScaledRadius();
    other.updateScaledRadius();
    meshTransformed = false;
    other.meshTransformed = false;
}

void ElementInstance::setMesh(std::unique_ptr<Mesh> chain)
{
    setMeshChain(std::move(chain));
    scale = Vector3(1.0f, 1.0f, 1.0f);
    maxScale = 1.0f;
    localPosition = bindPosition = Vector3();
    alpha = 255;
    flags = 0;
    updateScaledRadius();
}

// 0 is the first level. Beyond the end of the chain, as with 3 in a chain of three, no mesh is
// selected and centre and radius become 0.
void ElementInstance::selectLevel(int n)
{
    Mesh* m = meshes_.get();
    for (int i = 0; m && i < n; ++i)
        m = m->nextLevel();
    mesh_ = m;
    localCentre = m && m->hasRecord() ? m->record().centre : Vector3();
    radius = m && m->hasRecord() ? m->record().radius : 0.0f;
    updateScaledRadius();
}

void ElementInstance::markStale()
{
    // Repeated moves before the next update stop here and do not invalidate the lighting again.
    if (flags & Stale)
        return;
    meshTransformed = false;
    flags |= Stale;
    if (lightManager)
        lightManager->invalidateNodeLighting(this, 2);
}

void ElementInstance::setPosition(const Vector3& p)
{
    localPosition = p;
    markStale();
}

void ElementInstance::setOrientation(const Quaternion& q)
{
    localOrientation = q;
    markStale();
}

// updateOne forms the world transform as parent times local, so the parent's inverse times the
// wanted world gives the local placement. The parent's world transform must be current. The scale
// comes from s, not from the matrix.
void ElementInstance::placeUnder(const Matrix34& parentWorld, const Matrix34& world, const Vector3& s)
{
    Matrix34 parentInverse;
    parentWorld.invertSafe(parentInverse);
    Matrix34 relative;
    Matrix34::multiply(parentInverse, world, relative);
    localPosition = Vector3(relative.m[0][3], relative.m[1][3], relative.m[2][3]);
    // The rotation alone: each axis column scaled back to unit length.
    for (int column = 0; column < 3; ++column) {
        const float length = Vector3(relative.m[0][column], relative.m[1][column], relative.m[2][column]).length();
        // A column of length 0 is left alone to avoid dividing by zero; (0, 2, 0) becomes (0, 1,
        // 0).
        if (length > 0.0f)
            for (int row = 0; row < 3; ++row)
                relative.m[row][column] /= length;
    }
    localOrientation.setMatrix(relative);
    localOrientation.normalize();
    setScale(s);
    markStale();
}

void ElementInstance::setScale(const Vector3& s)
{
    scale = s;
    maxScale = std::max({s.x, s.y, s.z});
    if (firstChild) {
        const float handed = (firstChild->flags & IgnoreInheritedScale) ? 1.0f : inheritedScale * maxScale;
        firstChild->inheritedScale = handed;
        if (firstChild->firstChild)
            firstChild->firstChild->propagateScale(firstChild->maxScale * handed);
        firstChild->updateScaledRadius();
    }
    updateScaledRadius();
    markStale();
}

// s is the scale handed down from above. With s 2 and a maxScale of 3 a node hands 6 to its
// children.
void ElementInstance::propagateScale(float s)
{
    for (ElementInstance* node = this; node; node = node->nextSibling) {
        node->inheritedScale = (node->flags & IgnoreInheritedScale) ? 1.0f : s;
        if (node->firstChild)
            node->firstChild->propagateScale(node->maxScale * s);
        node->updateScaledRadius();
    }
}

const Vector3& ElementInstance::getWorldPosition() const
{
    if (flags & Stale)
        logMessage("getWorldPosition called on invalid ElementInstance!");
    return worldPosition;
}

// A negative own keeps the stored alpha; a negative parentAlpha stores without passing anything
// on. Otherwise the node, its following siblings and their subtrees get the product: 128 under 128
// gives 128 * 128 / 255 = 64. With OwnAlpha the node's alpha is used undiminished.
void ElementInstance::setAlpha(int own, int parentAlpha)
{
    if (own >= 0)
        alpha = own & 0xFF;
    if (parentAlpha < 0)
        return;
    for (ElementInstance* node = this; node; node = node->nextSibling) {
        const int c = (node->flags & OwnAlpha) ? node->alpha : node->alpha * parentAlpha / 255;
        if (node->firstChild)
            node->firstChild->setAlpha(-1, c);
        if (node->mesh_)
            node->mesh_->setAlpha(c);
    }
}

namespace elementinstance {

Matrix34 rotationScale(const Quaternion& q, const Vector3& s)
{
    Matrix34 m = q.toMatrix();
    m.scale(s.x, s.y, s.z);
    return m;
}

void transformPositions(const Matrix34& world, Mesh& mesh)
{
    if (!mesh.hasRecord())
        return;
    const MeshRecord& r = mesh.record();
    std::vector<MeshVertex>& vertices = mesh.getVertices();
    for (int i = 0; i < r.positionCount; ++i)
        vertices[i].world = world * r.position(i);
    std::vector<MeshVertex>& attach = mesh.getAttachVertices();
    for (int i = 0; i < r.attachPositionCount; ++i)
        attach[i].world = world * r.attachPosition(i);
}

} // namespace elementinstance

void ElementInstance::updateOne(const Matrix34& parentInverseRotation, const Matrix34& parentWorld, const Vector3* eye)
{
    const bool billboard = flags & (FullBillboard | UprightBillboard);
    if (billboard) {
        // Without an eye the node keeps its last transforms and its flags, so a stale one stays
        // stale.
        if (!eye)
            return;
        worldPosition = parentWorld * localPosition;
        const Vector3 d = *eye - worldPosition;
        // Yaw about the vertical: an eye straight along -Y gives 0, one along +X 90 degrees.
        Quaternion q = Quaternion::fromAxisAngle(Vector3::unitZ, std::atan2(d.x, -d.y));
        if (flags & FullBillboard)
            q = Quaternion::product(q, Quaternion::fromAxisAngle(-Vector3::unitX, std::atan2(d.z, d.lengthXY())));
        localOrientation = q;
        // Takes the parent's rotation out again, because q is worked out in world space and must
        // not be turned by the parent as well.
        Matrix34 cancel;
        Matrix34::multiply(parentWorld, parentInverseRotation, cancel);
        Matrix34::multiply(cancel, elementinstance::rotationScale(q, scale), worldTransform);
        worldTransform.setTranslation(worldPosition);
        inverseRotation = q.toTransposedMatrix();
    } else if (flags & PositionOnly) {
        worldTransform = elementinstance::rotationScale(localOrientation, scale);
        // The local offset is added unrotated and unscaled: a parent at (10, 0, 0) and an offset
        // of (0, 0, 2) give (10, 0, 2).
        worldPosition = Vector3(parentWorld.m[0][3], parentWorld.m[1][3], parentWorld.m[2][3]) + localPosition;
        worldTransform.setTranslation(worldPosition);
        inverseRotation = localOrientation.toTransposedMatrix();
    } else {
        Matrix34 local = elementinstance::rotationScale(localOrientation, scale);
        local.setTranslation(localPosition);
        Matrix34::multiply(parentWorld, local, worldTransform);
        worldPosition = Vector3(worldTransform.m[0][3], worldTransform.m[1][3], worldTransform.m[2][3]);
        // Inverting a product reverses its order, so the node's own inverse stands before the
        // parent's.
        Matrix34::multiply(localOrientation.toTransposedMatrix(), parentInverseRotation, inverseRotation);
    }
    worldTransform.invert(inverseWorld);
    worldCentre = worldTransform * localCentre;
    meshTransformed = false;
    flags &= ~Stale;
    if (billboard && firstChild)
        firstChild->markStale();
}

void ElementInstance::updateWorldTransforms(const Matrix34& parentInverse, const Matrix34& parentInverseRotation,
                                            const Matrix34& parentWorld, const Vector3* eye)
{
    for (ElementInstance* node = this; node; node = node->nextSibling) {
        // Billboards are redone on each walk, because the eye may have moved while no node was
        // marked.
        if (node->flags & (Stale | BillboardFlags))
            node->updateOne(parentInverseRotation, parentWorld, eye);
        if (node->firstChild)
            node->firstChild->updateWorldTransforms(node->inverseWorld, node->inverseRotation, node->worldTransform, eye);
    }
    (void)parentInverse;
}

void ElementInstance::transformMesh()
{
    if (meshTransformed)
        return;
    if (mesh_)
        elementinstance::transformPositions(worldTransform, *mesh_);
    if ((flags & TransformLevelZero) && meshes_ && meshes_.get() != mesh_)
        elementinstance::transformPositions(worldTransform, *meshes_);
    meshTransformed = true;
}

// Uses links of its own, so flatNext stays intact. The first node has no threadPrevious and the
// last no threadNext.
ElementInstance* ElementInstance::threadSubtree()
{
    // Pre-order over this node's subtree only.
    std::vector<ElementInstance*> stack{this};
    ElementInstance* previous = nullptr;
    while (!stack.empty()) {
        ElementInstance* node = stack.back();
        stack.pop_back();
        node->threadPrevious = previous;
        node->threadNext = nullptr;
        if (previous)
            previous->threadNext = node;
        previous = node;
        std::vector<ElementInstance*> children;
        for (ElementInstance* c = node->firstChild; c; c = c->nextSibling)
            children.push_back(c);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
    return this;
}

// Depth first: a match below a node wins over one in a later sibling. A null start gives null.
ElementInstance* ElementInstance::findInChain(ElementInstance* start, std::int32_t nameId, std::uint32_t instance)
{
    for (ElementInstance* node = start; node; node = node->nextSibling) {
        if (node->nameId == nameId && node->instance == instance)
            return node;
        if (node->firstChild)
            if (ElementInstance* found = findInChain(node->firstChild, nameId, instance))
                return found;
    }
    return nullptr;
}
