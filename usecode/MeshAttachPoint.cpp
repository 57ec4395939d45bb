#include "usecode/MeshAttachPoint.h"

#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/Mesh.h"
#include "usecode/UsecodeWorld.h"

#include <algorithm>
#include <cmath>

namespace {

// The criteria of the most recent search.
int searchKind = -1;
int searchClass = 0;

bool isClass(int value)
{
    return value == 0 || value == 25 || value == 50 || value == 100;
}

int attachFaceCount(const Mesh* mesh)
{
    return mesh && mesh->hasRecord() ? mesh->record().attachTriangleCount : 0;
}

// The first matching face from the node the element's cursor stands on, face firstFace on, then
// through the following nodes; the cursor stops at the node searched last.
MeshAttachPoint search(Element& element, int firstFace)
{
    MeshAttachPoint point;
    int start = std::max(firstFace, 0);
    for (ElementInstance* node = element.nodeCursor.get(); node; node = element.nodeCursor.next(), start = 0) {
        const Mesh* mesh = node->mesh();
        for (int f = start; f < attachFaceCount(mesh); ++f) {
            const std::uint8_t* face = mesh->record().attachTriangle(f);
            const int kind = face[122];
            const int attachClass = face[123];
            if ((searchKind == -1 || kind == searchKind) && (searchClass == 0 || attachClass == searchClass)) {
                point.faceIndex = f;
                point.attachKind = kind;
                point.element = &element;
                point.node = node;
                return point;
            }
        }
    }
    return point;
}

Element* modelOf(const Item* item)
{
    const UsecodeWorld* world = usecodeWorld();
    return world && item ? world->element(item) : nullptr;
}

// The attachment face's corners: world positions when world, else model-space record points.
bool faceCorners(const MeshAttachPoint& point, bool world, Vector3 (&corner)[3])
{
    if (!point.isValid() || !point.node)
        return false;
    Mesh* mesh = point.node->mesh();
    if (!mesh || point.faceIndex >= attachFaceCount(mesh) ||
        point.faceIndex >= static_cast<int>(mesh->getAttachTriangles().size()))
        return false;
    for (int j = 0; j < 3; ++j) {
        const int vertex = mesh->getAttachTriangles()[point.faceIndex].corners[j].vertex;
        corner[j] = world ? mesh->getAttachVertices()[vertex].world : mesh->record().attachPosition(vertex);
    }
    return true;
}

} // namespace

MeshAttachPoint::MeshAttachPoint(Item* item, int kind, int attachClass)
{
    searchKind = kind;
    if (isClass(attachClass))
        searchClass = attachClass;
    if (Element* model = modelOf(item); model && model->nodeCursor.first())
        *this = search(*model, 0);
}

MeshAttachPoint findNextAttachPoint(Item* item, const MeshAttachPoint& previous)
{
    Element* model = modelOf(item);
    if (!model)
        return {};
    return search(*model, previous.faceIndex + 1);
}

Vector3 MeshAttachPoint::getPosition() const
{
    if (!isValid() || !node || !node->mesh())
        return Vector3::zero;
    if ((node->flags & ElementInstance::Stale) && element)
        element->updateTransforms();
    node->transformMesh();
    Vector3 c[3];
    if (!faceCorners(*this, true, c))
        return Vector3::zero;
    const Vector3 &A = c[0], &B = c[1], &C = c[2];
    const float a = std::fabs((B - A).dot(C - A));
    const float b = std::fabs((A - B).dot(C - B));
    const float cc = std::fabs((A - C).dot(B - C));
    if (cc <= std::min(a, b))
        return C;
    return b <= a ? B : A;
}

Quaternion MeshAttachPoint::getTransform() const
{
    return isValid() && node ? node->getOrientation() : Quaternion();
}

Vector3 MeshAttachPoint::getModelCorner() const
{
    Vector3 c[3];
    if (!faceCorners(*this, false, c))
        return Vector3::zero;
    const Vector3 &A = c[0], &B = c[1], &C = c[2];
    if ((C - A).dot(B - A) < 0.001f)
        return A;
    if ((A - B).dot(C - B) < 0.001f)
        return B;
    return C;
}
