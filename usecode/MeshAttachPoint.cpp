#include "usecode/MeshAttachPoint.h"

#include "scene/Element.h"
#include "scene/ElementInstance.h"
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

// The first matching face from node index firstNode, face firstFace on; the element's current
// node follows the search.
MeshAttachPoint search(Element& element, int firstNode, int firstFace)
{
    MeshAttachPoint point;
    const std::vector<ElementInstance*> nodes = element.nodeList();
    for (int n = std::max(firstNode, 0); n < static_cast<int>(nodes.size()); ++n) {
        element.currentNode = n;
        const Mesh* mesh = nodes[static_cast<std::size_t>(n)]->mesh();
        if (!mesh)
            continue;
        const int start = n == firstNode ? std::max(firstFace, 0) : 0;
        for (int f = start; f < static_cast<int>(mesh->faces.size()); ++f) {
            const Mesh::Face& face = mesh->faces[static_cast<std::size_t>(f)];
            if ((searchKind == -1 || face.attachKind == searchKind) && (searchClass == 0 || face.attachClass == searchClass)) {
                point.faceIndex = f;
                point.attachKind = face.attachKind;
                point.node = nodes[static_cast<std::size_t>(n)];
                point.face = &face;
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

} // namespace

MeshAttachPoint::MeshAttachPoint(Item* item, int kind, int attachClass)
{
    searchKind = kind;
    if (isClass(attachClass))
        searchClass = attachClass;
    if (Element* element = modelOf(item))
        *this = search(*element, 0, 0);
}

MeshAttachPoint findNextAttachPoint(Item* item, const MeshAttachPoint& previous)
{
    Element* element = modelOf(item);
    if (!element)
        return {};
    return search(*element, element->currentNode, previous.faceIndex + 1);
}

Vector3 MeshAttachPoint::getPosition() const
{
    if (!isValid() || !node || !face || !node->mesh())
        return Vector3::zero;
    if (node->isTransformStale() || (node->element && node->element->nodesStale))
        node->transformMesh();
    const Mesh& mesh = *node->mesh();
    const Vector3 A = mesh.worldCorner(*face, 0);
    const Vector3 B = mesh.worldCorner(*face, 1);
    const Vector3 C = mesh.worldCorner(*face, 2);
    const float a = std::fabs((B - A).dot(C - A));
    const float b = std::fabs((A - B).dot(C - B));
    const float c = std::fabs((A - C).dot(B - C));
    if (c <= std::min(a, b))
        return C;
    return b <= a ? B : A;
}

Quaternion MeshAttachPoint::getTransform() const
{
    return isValid() && node ? node->getOrientation() : Quaternion();
}

Vector3 MeshAttachPoint::getModelCorner() const
{
    if (!isValid() || !node || !face || !node->mesh())
        return Vector3::zero;
    const Mesh& mesh = *node->mesh();
    const Vector3 A = mesh.modelCorner(*face, 0);
    const Vector3 B = mesh.modelCorner(*face, 1);
    const Vector3 C = mesh.modelCorner(*face, 2);
    if ((C - A).dot(B - A) < 0.001f)
        return A;
    if ((A - B).dot(C - B) < 0.001f)
        return B;
    return C;
}
