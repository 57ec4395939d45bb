#pragma once
// What a skeleton's fall and its re-forming need of the models in the world: the pose of a body
// model's node, a bone's model pose, moving a bone, hiding the body the bones fly into and placing
// the re-formed skeleton. The real forms are set from the start (frameMs excepted, which the game
// installs: without it no time passes); tests replace members and put them back.

#include <cstdint>

class Item;
class ItemHandle;
class Quaternion;
class Vector3;

struct SkeletonBoneWorld {
    enum NodePose : int {
        NoNode = 0,
        Found = 1,
        // The node's inverse transform is singular: the pose comes from it all the same.
        InverseInvalid = 2,
    };

    // The frame's world step (ms; 0 while time stands still).
    std::uint32_t (*frameMs)() = nullptr;
    // The world position and orientation of the node named nameId in the item's model, the model
    // brought up to date first; NoNode without a shown model or such a node.
    int (*nodePose)(Item* body, int nameId, Vector3& position, Quaternion& orientation) = nullptr;
    // The model's position and orientation; the item's own without a shown model.
    void (*modelPose)(Item* item, Vector3& position, Quaternion& orientation) = nullptr;
    // The store's move of the item to the pose with the fit test.
    bool (*moveItem)(const ItemHandle& item, const Vector3& position, const Quaternion& orientation) = nullptr;
    // The body the bones fly into: its animation held, its model invisible and at rest.
    void (*hideBody)(Item* body) = nullptr;
    // Puts the NPC's movement controller at the point with its present yaw; false when it cannot
    // stand there. True when the NPC has no combatant or controller (nothing to place).
    bool (*placeNpc)(int npc, const Vector3& point) = nullptr;

    static SkeletonBoneWorld& get();
    // The real forms of every member but frameMs.
    static SkeletonBoneWorld defaults();
};
