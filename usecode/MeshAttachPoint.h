#pragma once
// A place marked on an item's model by a special face: an attachment triangle of a node's mesh
// whose record carries an attach kind (byte 122) and an attach class (byte 123: 0, 25, 50 or 100).
// The point gives the face's right-angle corner in the world and the turn of the node that
// carries it.

#include "core/Quaternion.h"
#include "core/Vector3.h"
class Element;
class ElementInstance;
class Item;

class MeshAttachPoint {
public:
    // An invalid point.
    MeshAttachPoint() = default;
    // The first face of the item's model, in node and then face order, of the attach kind (-1:
    // any) and class (0: any; other values than 0, 25, 50 and 100 keep the previous search's).
    // No model gives an invalid point.
    MeshAttachPoint(Item* item, int attachKind, int attachClass);

    bool isValid() const { return faceIndex >= 0; }
    // The face's corner nearest a right angle, in the world; (0, 0, 0) when invalid or meshless.
    Vector3 getPosition() const;
    // The local turn of the node carrying the face; identity when invalid.
    Quaternion getTransform() const;
    // The face's model-space corner at the right angle; (0, 0, 0) when invalid.
    Vector3 getModelCorner() const;

    // The attachment triangle's index in the node's current mesh.
    int faceIndex = -1;
    int attachKind = -1;
    Element* element = nullptr;
    ElementInstance* node = nullptr;
};

// The next face after previous with the last search's kind and class: on from the model's current
// node (where its node cursor stopped), then through the following nodes. Invalid when there is
// none.
MeshAttachPoint findNextAttachPoint(Item* item, const MeshAttachPoint& previous);
