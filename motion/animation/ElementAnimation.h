#pragma once
// The glue between scene elements and the animation system: a clip's pose written into an
// element's nodes, the element's animation controller made and removed, and the world view's
// switch that turns a controller's transforms on as its element comes into view and off as it
// leaves.

#include <cstdint>

class AnimationClip;
class Element;
class ElementInstance;
class QOAnimCon;

// Installs the release of an element's controller and model into the scene (idempotent).
void installElementAnimation();

// For the node (null: the root), its children and following siblings: a node whose bone the clip
// has a track for takes the track's rotation at time (its bind orientation when sampling fails)
// and its bind position, and is marked stale. Positions never come from the clip.
void applyAnimationPose(Element& element, AnimationClip& clip, ElementInstance* node, std::int32_t time);
// The element's update with a clip: the pose from the root, every node stale, then the update.
void updateElement(Element& element, AnimationClip* clip, std::int32_t time);

// The element's controller, made and bound to it when it has none; a process of the table.
QOAnimCon* createAnimController(Element& element);
// Takes the controller from the element and ends it: deleted at once, or terminated when it
// sits in the process table (the scheduler deletes it).
void deleteAnimController(Element& element);

// The world view's animation switch: on sets the controller's transforms on and poses the model at
// once, at the clips' present time; off clears them. Nothing for an element without a controller.
void switchElementAnimation(Element& element, bool on);
