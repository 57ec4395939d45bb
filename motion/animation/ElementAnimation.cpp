#include "motion/animation/ElementAnimation.h"

#include "motion/animation/AnimationClip.h"
#include "motion/animation/ElementModel.h"
#include "motion/animation/QOAnimCon.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"

namespace {

void releaseElementAnimation(Element& element)
{
    deleteAnimController(element);
    auto* model = static_cast<ElementModel*>(element.animModel);
    QOAnimCon::forgetModel(model); // controllers the element does not name may still hold it
    delete model;
    element.animModel = nullptr;
}

void poseChain(AnimationClip& clip, ElementInstance* node, std::int32_t time)
{
    for (; node; node = node->nextSibling) {
        if (clip.hasTrack(node->nameId)) {
            Quaternion rotation;
            std::int32_t sampleTime = 0;
            node->setOrientation(clip.sampleRotation(time, node->nameId, rotation, sampleTime) ? rotation
                                                                                             : node->bindOrientation);
            node->markStale();
            node->setPosition(node->bindPosition);
        }
        poseChain(clip, node->firstChild, time);
    }
}

} // namespace

void installElementAnimation()
{
    Element::setAnimationRelease(releaseElementAnimation);
}

void applyAnimationPose(Element& element, AnimationClip& clip, ElementInstance* node, std::int32_t time)
{
    poseChain(clip, node ? node : element.root(), time);
}

void updateElement(Element& element, AnimationClip* clip, std::int32_t time)
{
    if (clip) {
        applyAnimationPose(element, *clip, nullptr, time);
        element.invalidateNodeTransforms();
    }
    element.update();
}

QOAnimCon* createAnimController(Element& element)
{
    if (element.animController)
        return element.animController;
    auto* controller = new QOAnimCon;
    controller->attachModel(&ElementModel::of(element));
    element.animController = controller;
    return controller;
}

void deleteAnimController(Element& element)
{
    QOAnimCon* controller = element.animController;
    if (!controller)
        return;
    element.animController = nullptr;
    controller->attachModel(nullptr);
    // A controller in the process table is reaped by the scheduler; others go at once.
    if (controller->getPid() >= 0)
        controller->terminate();
    else
        delete controller;
}

void switchElementAnimation(Element& element, bool on)
{
    QOAnimCon* controller = element.animController;
    if (!controller)
        return;
    if (on) {
        controller->setApplyTransforms();
        // Only the pose: the controller's own run moves its clips on by the time since its last,
        // and a run here as well would move them once more by the minimum step, so that a model
        // shown afresh (rebuilt after a load) would play ahead of one shown once.
        controller->poseNow();
    } else {
        controller->clearApplyTransforms();
    }
}
