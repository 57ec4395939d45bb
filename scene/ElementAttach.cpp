// Element: attaching, grafting and detaching node subtrees, instance numbers, the flat order and
// the model bounds recomputed after every change of the tree.

#include "scene/Element.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CrashBox.h"
#include "core/RegistryManager.h"

namespace {

// Without a registry the result is 0, which isCollisionBox takes as no name: no node then counts
// as a collision box, not even one whose nameId is 0.
int registeredName(RegistryName name)
{
    return registryManager ? registryManager->getNumber(name) : 0;
}

bool isCollisionBox(const ElementInstance& node)
{
    static const int id = registeredName("COLLISIONBOX");
    return id != 0 && node.nameId == id;
}

bool isIdentity(const Quaternion& q)
{
    return q.w == 1.0f && q.x == 0.0f && q.y == 0.0f && q.z == 0.0f;
}

struct MeshBounds {
    Vector3 centre;
    float radius = 0.0f;
    bool several = false;
};

// Centre and radius of the node's mesh records over all its levels: the box middle and half
// diagonal with several levels, else the first record's sphere.
bool meshBounds(const ElementInstance& node, MeshBounds& out)
{
    const Mesh* first = node.meshes();
    if (!first || !first->hasRecord())
        return false;
    if (!first->nextLevel()) {
        out = {first->record().centre, first->record().radius, false};
        return true;
    }
    Vector3 lo = first->record().boxMinimum;
    Vector3 hi = first->record().boxMaximum;
    for (const Mesh* m = first->nextLevel(); m; m = m->nextLevel())
        if (m->hasRecord()) {
            const MeshRecord& r = m->record();
            lo.set(std::min(lo.x, r.boxMinimum.x), std::min(lo.y, r.boxMinimum.y), std::min(lo.z, r.boxMinimum.z));
            hi.set(std::max(hi.x, r.boxMaximum.x), std::max(hi.y, r.boxMaximum.y), std::max(hi.z, r.boxMaximum.z));
        }
    // The sphere encloses the merged box. With lo (-1, -2, -2) and hi (1, 2, 2) the diagonal is 6
    // long, so the centre is the origin and the radius 3.
    out = {(lo + hi) * 0.5f, (hi - lo).length() * 0.5f, true};
    return true;
}

// Upper bound on how far the chain from start and its subtrees reach from their parent's origin.
// Lengths are added instead of transforming points, so the result holds however the nodes are
// turned; node scale is not counted. A collision box is passed over together with its children.
// Null gives 0.
float subtreeRadius(const ElementInstance* start)
{
    float best = 0.0f;
    for (const ElementInstance* n = start; n; n = n->nextSibling) {
        if (isCollisionBox(*n))
            continue;
        float own = 0.0f;
        MeshBounds b;
        if (meshBounds(*n, b))
            own = b.centre.length() + b.radius;
        // Mesh and children are both measured from this node's origin, so the larger counts and
        // the offset to the parent is added once. Mesh reach 3, children reach 5 and a bind
        // position 3 long give 8.
        own = std::max(own, subtreeRadius(n->firstChild)) + n->bindPosition.length();
        best = std::max(best, own);
    }
    return best;
}

void setInstance(ElementInstance* start, std::uint32_t number)
{
    for (ElementInstance* n = start; n; n = n->nextSibling) {
        n->instance = number;
        setInstance(n->firstChild, number);
    }
}

// Every node of the tree from start numbered from: numbered to.
void renumberNodes(ElementInstance* start, std::uint32_t from, std::uint32_t to)
{
    for (ElementInstance* n = start; n; n = n->nextSibling) {
        if (n->instance == from)
            n->instance = to;
        renumberNodes(n->firstChild, from, to);
    }
}

// Unlinks node from the chain that starts at *head.
void unlinkFrom(ElementInstance** head, ElementInstance* node)
{
    // Walking the links instead of the nodes lets the head be replaced like a later link. A node
    // that is not in the chain leaves it unchanged.
    for (ElementInstance** link = head; *link; link = &(*link)->nextSibling)
        if (*link == node) {
            *link = node->nextSibling;
            node->nextSibling = nullptr;
            return;
        }
}

} // namespace

// Takes the lowest free bit, first in the low mask, then in the high one; the top bit of the
// number tells the masks apart. A low mask of 0x3 gives 4; a full low mask and an empty high one
// give 0x80000001. After 62 numbers it returns 0.
std::uint32_t Element::allocateInstance()
{
    for (std::uint32_t* mask : {&instanceMaskLow, &instanceMaskHigh}) {
        if (*mask == 0x7FFFFFFF)
            continue;
        for (int bit = 0; bit < 31; ++bit)
            if (!(*mask & (1u << bit))) {
                *mask |= 1u << bit;
                return (1u << bit) | (mask == &instanceMaskHigh ? 0x80000000u : 0u);
            }
    }
    return 0;
}

void Element::rebuildFlatOrder()
{
    ++nodeOrderVersion_;
    lastNode_ = nullptr;
    std::vector<ElementInstance*> stack;
    std::vector<ElementInstance*> chain;
    for (ElementInstance* n = root_; n; n = n->nextSibling)
        chain.push_back(n);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        stack.push_back(*it);
    while (!stack.empty()) {
        ElementInstance* node = stack.back();
        stack.pop_back();
        if (lastNode_)
            lastNode_->flatNext = node;
        else
            root_ = node;
        lastNode_ = node;
        node->flatNext = nullptr;
        std::vector<ElementInstance*> children;
        for (ElementInstance* c = node->firstChild; c; c = c->nextSibling)
            children.push_back(c);
        // Pushed last to first, so that the first child is popped next. A with children B and C,
        // and D under B, comes out as A, B, D, C.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
}

// Goes down from the root past empty nodes until one can supply the centre: a node with a mesh,
// one with several children or one set off from its parent. Bind positions are used, so a changed
// localPosition does not alter the bounds.
void Element::computeBounds()
{
    Vector3 c;
    float r = 0.0f;
    const ElementInstance* node = root_;
    while (node) {
        MeshBounds b;
        if (meshBounds(*node, b)) {
            c = b.centre;
            r = b.radius;
            // subtreeRadius measures from the node's origin, but the sphere is centred at c;
            // adding the length of c covers the shift. With c 2 long and children reaching 4, the
            // radius is at least 6.
            if (node->firstChild)
                r = std::max(r, subtreeRadius(node->firstChild) + c.length());
            break;
        }
        if (node->firstChild && node->firstChild->nextSibling) {
            c = node->bindPosition;
            r = subtreeRadius(node->firstChild);
            break;
        }
        if (node->bindPosition.x == 0.0f && node->bindPosition.y == 0.0f && node->bindPosition.z == 0.0f) {
            // Passing through a turned node would lose its rotation in the centre found below it,
            // so the walk gives up with zero bounds.
            if (!isIdentity(node->bindOrientation)) {
                logMessage("Orientation in Center Node!");
                c = Vector3();
                r = 0.0f;
                break;
            }
            node = node->firstChild;
            continue;
        }
        c = node->bindPosition;
        r = subtreeRadius(node->firstChild);
        break;
    }
    setBoundingCentre(c);
    modelRadius = r;
    radius = std::max({scale_.x, scale_.y, scale_.z}) * modelRadius;
}

// The subtree may be a chain of siblings: it goes whole behind the parent's present children and
// shares one number. A null argument gives -2 as an unsigned value, which a test for 0 does not
// catch. On 0 or -2 the subtree is unchanged and stays the caller's.
std::uint32_t Element::attachSubtree(ElementInstance* subtree, ElementInstance* parent)
{
    if (!subtree || !parent)
        return static_cast<std::uint32_t>(-2);
    const std::uint32_t number = allocateInstance();
    if (number == 0)
        return 0;
    setInstance(subtree, number);
    ElementInstance** link = &parent->firstChild;
    while (*link)
        link = &(*link)->nextSibling;
    *link = subtree;
    for (ElementInstance* n = subtree; n; n = n->nextSibling) {
        n->parent = parent;
        n->parentNameId = parent->nameId;
        n->markStale();
    }
    rebuildFlatOrder();
    computeBounds();
    return number;
}

std::uint32_t Element::attachAtNode(ElementInstance* subtree, std::int32_t nameId, std::uint32_t instance)
{
    ElementInstance* parent = findNode(nameId, nullptr, instance);
    return attachSubtree(subtree, parent);
}

// Instance 0 limits the search to nodes that hold no attachment number, so the subtree is not hung
// under another attachment.
std::uint32_t Element::attachByParentName(ElementInstance* subtree)
{
    return subtree ? attachAtNode(subtree, subtree->parentNameId, 0) : static_cast<std::uint32_t>(-2);
}

std::uint32_t Element::graftSubtree(ElementInstance* subtree)
{
    if (!subtree)
        return static_cast<std::uint32_t>(-2);
    const std::uint32_t number = allocateInstance();
    if (number == 0)
        return 0;
    // Children before siblings: a node's children, then the node's following siblings.
    std::vector<ElementInstance*> order;
    // The order is fixed before a node is changed, because the loop below clears the links this
    // walk follows.
    std::vector<ElementInstance*> stack{subtree};
    while (!stack.empty()) {
        ElementInstance* n = stack.back();
        stack.pop_back();
        order.push_back(n);
        if (n->nextSibling)
            stack.push_back(n->nextSibling);
        if (n->firstChild)
            stack.push_back(n->firstChild);
    }
    for (ElementInstance* n : order) {
        // Cut loose first: deleting the node further down must not take along its children and
        // siblings, which have their own turn.
        n->firstChild = n->nextSibling = n->parent = nullptr;
        n->flatNext = nullptr;
        n->instance = number;
        n->parentNameId = n->nameId;
        n->localOrientation = Quaternion();
        n->localPosition = Vector3();
        // markStale returns at once on a stale node; clearing the flag first makes it reset
        // meshTransformed and invalidate the lighting.
        n->flags &= ~ElementInstance::Stale;
        n->markStale();
        ElementInstance* parent = root_ && root_->nameId == n->parentNameId && root_->instance == 0
                                      ? root_
                                      : findNode(n->parentNameId, nullptr, 0);
        if (!parent) {
            delete n;
            continue;
        }
        ElementInstance** link = &parent->firstChild;
        while (*link)
            link = &(*link)->nextSibling;
        *link = n;
        n->parent = parent;
    }
    rebuildFlatOrder();
    computeBounds();
    return number;
}

std::uint32_t Element::adoptRoot(Element& from, ElementInstance* parent, const Vector3& shift, const Vector3& scale,
                                 std::uint32_t nodeFlags)
{
    ElementInstance* root = from.root();
    if (!root || !parent || &from == this)
        return 0;
    // Both trees are brought up to date first, because the new local placement is worked out from
    // the two world transforms.
    updateTransforms();
    from.updateTransforms();
    Matrix34 world = root->worldTransform;
    world.setTranslation(root->worldPosition + shift);
    // Kept for the way back: placeUnder overwrites these before attachSubtree can report that no
    // number is free.
    const Vector3 oldPosition = root->localPosition;
    const Quaternion oldOrientation = root->localOrientation;
    const Vector3 oldScale = root->getScale();
    const std::uint32_t oldFlags = root->flags;
    from.detachNode(root, true);
    root->flags |= nodeFlags;
    root->placeUnder(parent->worldTransform, world, scale);
    const std::uint32_t number = attachSubtree(root, parent);
    if (number != 0 && number != static_cast<std::uint32_t>(-2)) {
        // attachSubtree marks just the top node stale. The nodes below were updated in the other
        // element, and without this they would keep their old world placement.
        invalidateNodes();
        return number;
    }
    // No number was free: the tree goes back as it was.
    root->localPosition = oldPosition;
    root->localOrientation = oldOrientation;
    root->setScale(oldScale);
    root->flags = oldFlags;
    from.setRoot(std::unique_ptr<ElementInstance>(root));
    from.rebuildFlatOrder();
    from.computeBounds();
    return 0;
}

std::uint32_t Element::renumberInstance(std::uint32_t number, std::uint32_t wanted)
{
    const auto maskOf = [this](std::uint32_t n) { return n & 0x80000000u ? &instanceMaskHigh : &instanceMaskLow; };
    const std::uint32_t bit = number & 0x7FFFFFFFu;
    const std::uint32_t wantedBit = wanted & 0x7FFFFFFFu;
    // Both numbers must have a single mask bit below the top bit: 4 passes, 6 fails because 6 & 5
    // is 4. A refusal changes nothing and returns the old number.
    const bool single = bit != 0 && (bit & (bit - 1)) == 0 && wantedBit != 0 && (wantedBit & (wantedBit - 1)) == 0;
    if (number == wanted || !single || !(*maskOf(number) & bit) || (*maskOf(wanted) & wantedBit))
        return number;
    renumberNodes(root_, number, wanted);
    *maskOf(number) &= ~bit;
    *maskOf(wanted) |= wantedBit;
    return wanted;
}

ElementInstance* Element::detachByName(std::int32_t nameId, bool keepSubtree)
{
    return detachNode(findNode(nameId, nullptr, 0), keepSubtree);
}

// Unlinks the node and hands it to the caller, with its subtree when keepSubtree is set; otherwise
// the children move up into its parent's chain. The node's attachment number stays marked as
// taken; detachInstance is what frees it.
ElementInstance* Element::detachNode(ElementInstance* node, bool keepSubtree)
{
    if (!node)
        return nullptr;
    ElementInstance* parent = node->parent;
    ElementInstance** head = parent ? &parent->firstChild : &root_;
    unlinkFrom(head, node);
    if (!keepSubtree && node->firstChild) {
        ElementInstance* children = node->firstChild;
        node->firstChild = nullptr;
        ElementInstance* last = children;
        for (ElementInstance* c = children; c; c = c->nextSibling) {
            c->parent = parent;
            c->parentNameId = parent ? parent->nameId : 0;
            last = c;
        }
        last->nextSibling = *head;
        *head = children;
    }
    // The tree is kept under a single root. Removing a root with children A and B but not its
    // subtree leaves both at the top, so a new node is put over them.
    if (root_ && root_->nextSibling) {
        auto* dummy = new ElementInstance;
        static const int dummyName = registeredName("DUMMY_ROOT_NODE");
        dummy->nameId = dummyName;
        dummy->firstChild = root_;
        for (ElementInstance* c = root_; c; c = c->nextSibling) {
            c->parent = dummy;
            c->parentNameId = dummyName;
        }
        root_ = dummy;
    }
    rebuildFlatOrder();
    if (root_)
        computeBounds();
    else
        modelRadius = radius = 0.0f;
    node->nextSibling = nullptr;
    node->parent = nullptr;
    node->parentNameId = 0;
    node->flatNext = nullptr;
    return node;
}

ElementInstance* Element::collectInstance(ElementInstance* start, std::uint32_t number)
{
    const bool all = number == 0xFFFFFFFFu;
    ElementInstance* chain = nullptr;
    ElementInstance** tail = &chain;
    for (ElementInstance* n = start; n;) {
        // Read now, because detachNode clears nextSibling and may put n's children at the head of
        // this chain. The recursion has handled those already, and they are not visited twice.
        ElementInstance* next = n->nextSibling;
        ElementInstance* below = collectInstance(n->firstChild, number);
        if (all ? n->instance != 0 : n->instance == number) {
            // Its other children stay with the element; the detached ones below hang under it.
            detachNode(n, false);
            n->instance = 0;
            n->firstChild = below;
            for (ElementInstance* c = below; c; c = c->nextSibling) {
                c->parent = n;
                c->parentNameId = n->nameId;
            }
            *tail = n;
            tail = &n->nextSibling;
        } else if (below) {
            *tail = below;
            while (*tail)
                tail = &(*tail)->nextSibling;
        }
        n = next;
    }
    return chain;
}

ElementInstance* Element::detachInstance(std::uint32_t number)
{
    const bool all = number == 0xFFFFFFFFu;
    ElementInstance* chain = collectInstance(root_, number);
    if (all) {
        instanceMaskLow = instanceMaskHigh = 0;
    } else if (number & 0x80000000u) {
        instanceMaskHigh &= ~(number & 0x7FFFFFFFu);
    } else {
        // The bit is free for allocateInstance again: number 4 turns a mask of 0x7 into 0x3.
        instanceMaskLow &= ~number;
    }
    rebuildFlatOrder();
    if (root_)
        computeBounds();
    return chain;
}
