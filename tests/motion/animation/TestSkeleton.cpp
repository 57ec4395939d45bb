#include "tests/motion/animation/TestSkeleton.h"

int TestSkeleton::add(int parent, std::int32_t bone, const Vector3& bindPosition, const Quaternion& bindOrientation)
{
    Node node;
    node.parent = parent;
    node.bone = bone;
    node.bindPosition = node.position = bindPosition;
    node.bindOrientation = node.orientation = bindOrientation;
    nodes.push_back(node);
    return static_cast<int>(nodes.size()) - 1;
}

int TestSkeleton::findNode(std::int32_t bone) const
{
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        if (nodes[n].bone == bone && nodes[n].instance == 0)
            return static_cast<int>(n);
    }
    return -1;
}

Matrix34 TestSkeleton::world(int node) const
{
    Matrix34 local = nodes[node].orientation.toMatrix();
    local.setTranslation(nodes[node].position);
    Matrix34 parentWorld;
    if (nodes[node].parent >= 0) {
        parentWorld = world(nodes[node].parent);
    } else {
        parentWorld = modelOrientation.toMatrix();
        parentWorld.setTranslation(modelPosition);
    }
    Matrix34 out;
    Matrix34::multiply(parentWorld, local, out);
    return out;
}

Matrix34 TestSkeleton::worldToNode(int node) const
{
    Matrix34 inverse;
    world(node).invert(inverse);
    return inverse;
}
