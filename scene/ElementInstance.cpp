#include "scene/ElementInstance.h"

#include "scene/Element.h"

ElementInstance::~ElementInstance() = default;

ElementInstance* ElementInstance::addChild(std::unique_ptr<ElementInstance> child)
{
    child->parent_ = this;
    child->element = element;
    children_.push_back(std::move(child));
    return children_.back().get();
}

void ElementInstance::setOrientation(const Quaternion& orientation)
{
    orientation_ = orientation;
    transformStale_ = true;
}

void ElementInstance::setPosition(const Vector3& position)
{
    position_ = position;
    transformStale_ = true;
}

Vector3 ElementInstance::toWorld(const Vector3& point) const
{
    Vector3 p = point;
    for (const ElementInstance* node = this; node; node = node->parent_)
        p = node->position_ + p.rotated(node->orientation_);
    if (element) {
        const Vector3& scale = element->getScale();
        p = Vector3(p.x * scale.x, p.y * scale.y, p.z * scale.z);
        p = element->getPosition() + p.rotated(element->getOrientation());
    }
    return p;
}

void ElementInstance::transformMesh()
{
    if (mesh_) {
        mesh_->worldVertices.resize(mesh_->modelVertices.size());
        for (std::size_t n = 0; n < mesh_->modelVertices.size(); ++n)
            mesh_->worldVertices[n] = toWorld(mesh_->modelVertices[n]);
    }
    transformStale_ = false;
}

void ElementInstance::forEach(const std::function<void(ElementInstance&)>& visit)
{
    visit(*this);
    for (auto& child : children_)
        child->forEach(visit);
}
