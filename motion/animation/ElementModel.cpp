/*
 * Answers the animation system's questions about a scene element by node index. Index lookups go
 * through refresh, which lists the tree's nodes and their parents' indexes again when the
 * element's node order version has moved, so an index holds only as long as the tree is unchanged.
 * Reads outside the list give neutral values and writes there do nothing. The transforms
 * themselves live in the element's nodes; only the two tables are kept here.
 */
#include "motion/animation/ElementModel.h"

#include <unordered_map>

#include "motion/animation/ElementAnimation.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"

ElementModel& ElementModel::of(Element& element)
{
    if (!element.animModel) {
        // The release is installed before the model exists, so the element can free it however
        // early it goes.
        installElementAnimation();
        element.animModel = new ElementModel(element);
    }
    return *static_cast<ElementModel*>(element.animModel);
}

void ElementModel::refresh() const
{
    // Nothing of the tree changed since the last look.
    if (checked_ && checkedVersion_ == element_.nodeOrderVersion())
        return;
    // The tree changed: its nodes are listed again. (The same count, first and last node do not
    // mean the same nodes: a model taken off and another hung on between two looks keep them,
    // and the node taken off is gone.)
    checked_ = true;
    // The version alone cannot tell a first look from an unchanged tree, as both may be 0; that is
    // why checked_ is kept beside it.
    checkedVersion_ = element_.nodeOrderVersion();
    nodes_.clear();
    parents_.clear();
    std::unordered_map<const ElementInstance*, int> index;
    element_.forEachNode([&](ElementInstance& node) {
        index[&node] = static_cast<int>(nodes_.size());
        nodes_.push_back(&node);
    });
    // A second pass, so that a parent is found whatever order the walk visits nodes in. A node
    // whose parent is null or not in this element's list gets -1, as the root does.
    for (ElementInstance* node : nodes_) {
        const auto found = node->parent ? index.find(node->parent) : index.end();
        parents_.push_back(found != index.end() ? found->second : -1);
    }
}

ElementInstance* ElementModel::node(int index) const
{
    refresh();
    return index >= 0 && index < static_cast<int>(nodes_.size()) ? nodes_[static_cast<std::size_t>(index)] : nullptr;
}

Item* ElementModel::item() const
{
    return element_.item;
}

int ElementModel::nodeCount() const
{
    refresh();
    return static_cast<int>(nodes_.size());
}

int ElementModel::parent(int index) const
{
    refresh();
    return index >= 0 && index < static_cast<int>(parents_.size()) ? parents_[static_cast<std::size_t>(index)] : -1;
}

std::int32_t ElementModel::bone(int index) const
{
    const ElementInstance* n = node(index);
    return n ? n->nameId : 0;
}

std::int32_t ElementModel::instance(int index) const
{
    const ElementInstance* n = node(index);
    return n ? static_cast<std::int32_t>(n->instance) : 0;
}

std::uint32_t ElementModel::nodeFlags(int index) const
{
    const ElementInstance* n = node(index);
    return n ? n->flags : 0;
}

Quaternion ElementModel::bindOrientation(int index) const
{
    const ElementInstance* n = node(index);
    return n ? n->bindOrientation : Quaternion();
}

Vector3 ElementModel::bindPosition(int index) const
{
    const ElementInstance* n = node(index);
    return n ? n->bindPosition : Vector3();
}

Quaternion ElementModel::orientation(int index) const
{
    const ElementInstance* n = node(index);
    return n ? n->localOrientation : Quaternion();
}

Vector3 ElementModel::position(int index) const
{
    const ElementInstance* n = node(index);
    return n ? n->getPosition() : Vector3();
}

void ElementModel::setOrientation(int index, const Quaternion& orientation)
{
    if (ElementInstance* n = node(index))
        n->setOrientation(orientation);
}

void ElementModel::setPosition(int index, const Vector3& position)
{
    if (ElementInstance* n = node(index))
        n->setPosition(position);
}

int ElementModel::findNode(std::int32_t bone) const
{
    refresh();
    // The element finds the node by bone, and its place in the table is then searched for, since
    // callers work with indexes. A bone without a node ends the loop at once and gives -1.
    const ElementInstance* found = element_.findNode(bone, nullptr, 0);
    for (std::size_t i = 0; found && i < nodes_.size(); ++i)
        if (nodes_[i] == found)
            return static_cast<int>(i);
    return -1;
}

void ElementModel::updateMatrix()
{
    element_.updateMatrix();
}

void ElementModel::updateNodeTransform(int index)
{
    ElementInstance* n = node(index);
    if (!n)
        return;
    // A node above that is stale (the element moved without a walk over its nodes) is brought up
    // to date first, so the node is recomputed from its parent's current transform.
    for (const ElementInstance* up = n->parent; up; up = up->parent)
        if (up->flags & ElementInstance::Stale) {
            element_.updateTransforms();
            break;
        }
    // The root has no parent node to take a transform from, so it uses the element's own matrix,
    // which must therefore be current before updateFrom.
    element_.updateMatrix();
    element_.nodeRefreshed();
    if (const ElementInstance* up = n->parent)
        n->updateFrom(up->inverseRotation, up->worldTransform);
    else
        n->updateFrom(element_.getOrientation().toTransposedMatrix(), element_.worldMatrix());
}

Matrix34 ElementModel::worldToNode(int index) const
{
    const ElementInstance* n = node(index);
    return n ? n->inverseWorld : Matrix34();
}

void ElementModel::poseChanged()
{
    // Setting an orientation or position here does not call this; whoever poses nodes calls it
    // once after the whole batch.
    element_.invalidateNodeTransforms();
}

QOAnimCon* ElementModel::animController() const
{
    return element_.animController;
}

void ElementModel::setAnimController(QOAnimCon* controller)
{
    element_.animController = controller;
}
