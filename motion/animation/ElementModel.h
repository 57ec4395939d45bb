#pragma once
// The animation system's view of a scene Element: its nodes in flat order (the root first, then
// depth first), their bones, bind and local transforms, and the element's animation controller.
// The flat order is read again whenever the element's tree has changed (its node order version moved).

#include <vector>

#include "motion/animation/AnimatedModel.h"

class Element;
class ElementInstance;

class ElementModel : public AnimatedModel {
public:
    explicit ElementModel(Element& element) : element_(element) {}

    // The element's model, made on first use and owned by the element (released with it).
    static ElementModel& of(Element& element);

    Element& element() const { return element_; }
    ElementInstance* node(int index) const;

    Item* item() const override;
    int nodeCount() const override;
    int parent(int node) const override;
    std::int32_t bone(int node) const override;
    std::int32_t instance(int node) const override;
    std::uint32_t nodeFlags(int node) const override;
    Quaternion bindOrientation(int node) const override;
    Vector3 bindPosition(int node) const override;
    Quaternion orientation(int node) const override;
    Vector3 position(int node) const override;
    void setOrientation(int node, const Quaternion& orientation) override;
    void setPosition(int node, const Vector3& position) override;
    int findNode(std::int32_t bone) const override;
    void updateMatrix() override;
    void updateNodeTransform(int node) override;
    Matrix34 worldToNode(int node) const override;
    void poseChanged() override;
    QOAnimCon* animController() const override;
    void setAnimController(QOAnimCon* controller) override;

private:
    // Rebuilds the node and parent tables when the tree's root, last node or size changed.
    void refresh() const;

    Element& element_;
    mutable std::vector<ElementInstance*> nodes_;
    mutable std::vector<int> parents_;
    // The element's node order version when the tables were last checked against its tree.
    mutable std::uint32_t checkedVersion_ = 0;
    mutable bool checked_ = false;
};
