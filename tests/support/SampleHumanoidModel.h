#pragma once
// The sample humanoid's skeleton as a model: one node per bone, with the bone's registry number,
// parent and offset, at rest.

#include <cstddef>
#include <string>

#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "tools/SampleHumanoid.h"

namespace testsupport {

// Adds the bones' nodes to the model; false with the bone's name in failed when one is refused.
inline bool addSampleHumanoidNodes(const SampleHumanoid& humanoid, Element& model, std::string& failed)
{
    for (const SampleHumanoid::Bone& bone : humanoid.bones) {
        auto* node = new ElementInstance;
        node->nameId = bone.number;
        node->parentNameId = bone.parent >= 0 ? humanoid.bones[std::size_t(bone.parent)].number : 0;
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
