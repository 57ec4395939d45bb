#pragma once
// A node of an element's tree; owns the mesh it draws.

#include <memory>

#include "scene/Mesh.h"

class ElementInstance {
public:
    ElementInstance() = default;
    virtual ~ElementInstance();
    ElementInstance(const ElementInstance&) = delete;
    ElementInstance& operator=(const ElementInstance&) = delete;

    void setMesh(std::unique_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
    Mesh* mesh() const { return mesh_.get(); }

private:
    std::unique_ptr<Mesh> mesh_;
};
