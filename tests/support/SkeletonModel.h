#pragma once
// A skeleton source's bones as a model (the sample humanoid's, a creature's): one node per bone, with
// the bone's number, parent and offset, at rest.

#include <cstddef>
#include <string>

#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "tools/SkeletonSource.h"

namespace testsupport {

// Adds the bones' nodes to the model; false with the bone's name in failed when one is refused.
inline bool addSkeletonNodes(const SkeletonSource& skeleton, Element& model, std::string& failed)
{
    for (const SkeletonSource::Bone& bone : skeleton.bones) {
        auto* node = new ElementInstance;
        node->nameId = bone.number;
        node->parentNameId = bone.parent >= 0 ? skeleton.bones[std::size_t(bone.parent)].number : 0;
        node->bindPosition = node->localPosition = bone.offset;
        if (!model.addNode(node)) {
            delete node;
            failed = bone.name;
            return false;
        }
    }
    return true;
}

} // namespace testsupport
