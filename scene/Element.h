#pragma once
// One model in the world: a tree of ElementInstance nodes (each with a local transform and a chain
// of level-of-detail meshes), its world placement, bounds, alpha and level-of-detail thresholds,
// the mass properties and collision cylinder of its appearance record, the item it shows and the
// collision object the physics system keeps for it.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/DList.h"
#include "core/Matrix34.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "scene/ElementInstance.h"
#include "scene/NodeIterator.h"

class Item;
class ModelBuilder;
class QOAnimCon;
class WorldView;

// A node of one intrusive list at a time: the camera draw list while it is shown.
class Element : public DList {
public:
    // The 64-byte element header of an appearance record.
    struct Header {
        Vector3 previousPosition;
        float cylinderHeight = 0.0f;
        float cylinderRadius = 0.0f;
        Vector3 centre;
        float radius = 0.0f;
        std::uint16_t collisionShape = 0;
        Vector3 vectorB; // bounding box minimum
        Vector3 vectorC; // bounding box maximum
    };

    // Flag bits.
    static constexpr std::uint32_t FlagSelected = 0x1;
    static constexpr std::uint32_t FlagHidden = 0x10;       // never drawn
    static constexpr std::uint32_t FlagGhost = 0x20;        // drawn translucent
    static constexpr std::uint32_t FlagDrawnFirst = 0x40;   // water: head of the draw list
    static constexpr std::uint32_t FlagOffScreen = 0x2000;
    static constexpr std::uint32_t FlagInDrawList = 0x4000;
    static constexpr std::uint32_t FlagCameraSpace = 0x10000;
    static constexpr std::uint32_t FlagStraddle = 0x20000;
    static constexpr std::uint32_t FlagNoSizeCull = 0x40000;
    static constexpr std::uint32_t CellAttributeShift = 7; // 2 bits, terrain elements

    Element();
    // Leaves its draw list and deletes the node tree with its meshes.
    ~Element() override;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    // Builds the tree and meshes from an appearance record, the loaded data of mesh-cache slot
    // slot (-1: none). False, with the reason in error when given, for a record that is damaged
    // anywhere (header, offsets, a mesh record); the element is then to be discarded.
    bool loadAppearance(int slot, std::span<const std::uint8_t> entry, std::string* error = nullptr);

    // Copies a model builder's derived values: bounds, cylinder, mass properties, levels.
    void initFromBuilder(const ModelBuilder& builder);

    // The header of the appearance record; false when the appearance has no record.
    static bool readHeader(int appearance, Header& header);
    // Registered by the appearance archive; null unregisters. Without one no appearance has a
    // record.
    using HeaderReader = bool (*)(int appearance, Header& header);
    static void setHeaderReader(HeaderReader reader);
    static bool hasHeaderReader();
    // The view whose eye the billboard nodes face; null: billboards are left as they are.
    static void setBillboardView(const WorldView* view);
    // A view going away stops being the billboard view.
    static void forgetBillboardView(const WorldView* view);

    // Placement: each marks every node stale and the matrices out of date.
    const Vector3& getPosition() const { return position_; }
    void setPosition(const Vector3& position);
    void setPosition(float x, float y, float z) { setPosition(Vector3(x, y, z)); }
    const Quaternion& getOrientation() const { return orientation_; }
    void setOrientation(const Quaternion& orientation);
    const Vector3& getScale() const { return scale_; }
    void setScale(const Vector3& scale);
    void setPreviousPosition(const Vector3& p) { previousPosition = p; }
    const Vector3& getPreviousPosition() const { return previousPosition; }
    // The model-space centre; marks the matrices out of date.
    void setBoundingCentre(const Vector3& centre);
    const Vector3& getWorldCentre();
    Vector3 getBoxCentre() const { return (minimum + maximum) * 0.5f; }
    void setAlpha(int alpha);
    int getAlpha() const { return alpha_; }
    void setCameraSpace(bool on);

    // Level of detail for a scaled squared distance, and switching to a level.
    int levelForDistance(std::int32_t scaledSquaredDistance) const;
    void setLevelOfDetail(int level);
    int levelOfDetail() const { return currentLod; }

    // The root of the node tree; owned. A new root starts the flat order afresh.
    void setRoot(std::unique_ptr<ElementInstance> root);
    ElementInstance* root() const { return root_; }
    ElementInstance* lastNode() const { return lastNode_; }
    // Changes whenever the nodes or their flat order may have changed: a root set, a node added,
    // the order rebuilt after an attachment or detachment.
    std::uint32_t nodeOrderVersion() const { return nodeOrderVersion_; }
    // Links a loaded node: the first becomes the root, a later one goes under the node named by
    // its parentNameId (instance 0); false (node not linked, still the caller's) when none.
    bool addNode(ElementInstance* node);
    // The first node of the sibling chain from start (or the root) and their subtrees whose name
    // id and instance match; null when none.
    ElementInstance* findNode(std::int32_t nameId, ElementInstance* start, std::uint32_t instance) const;
    ElementInstance* findNodeByInstance(ElementInstance* start, std::uint32_t instance) const;

    // Node attachment (instance numbers 1 .. 0x40000000, 0x80000001 .. 0xC0000000; 0 none free).
    std::uint32_t attachSubtree(ElementInstance* subtree, ElementInstance* parent);
    std::uint32_t attachAtNode(ElementInstance* subtree, std::int32_t nameId, std::uint32_t instance);
    std::uint32_t attachByParentName(ElementInstance* subtree);
    // Merges another tree's nodes (taken from subtree, children before siblings) each under this
    // element's node of the same name; a node finding none is deleted. The number, 0 when none is
    // free (nothing then happens and the subtree stays the caller's).
    std::uint32_t graftSubtree(ElementInstance* subtree);
    ElementInstance* detachNode(ElementInstance* node, bool keepSubtree);
    // Moves the root of another element's tree, with its subtree, under parent (a node of this
    // element) so that it keeps its world placement moved by shift (world units), with the given
    // scale and node flags added. The attachment number; 0 when the other element has no root,
    // parent is null or no number is free, and the other element then keeps its root unchanged.
    std::uint32_t adoptRoot(Element& from, ElementInstance* parent, const Vector3& shift, const Vector3& scale,
                            std::uint32_t nodeFlags);
    // Gives the nodes of attachment number the number wanted when no attachment holds that one (a
    // subtree hung again as it was numbered before); the number they hold after.
    std::uint32_t renumberInstance(std::uint32_t number, std::uint32_t wanted);
    ElementInstance* detachByName(std::int32_t nameId, bool keepSubtree);
    // Detaches every subtree of that number (-1 / 0xFFFFFFFF: every attached subtree); their roots
    // chained through nextSibling, owned by the caller.
    ElementInstance* detachInstance(std::uint32_t number);
    // Flat order and model bounds after the tree changed.
    void rebuildFlatOrder();
    void computeBounds();

    // Per frame: matrices, node transforms, mesh transforms.
    void update();
    void updateTransforms();
    void updateMatrix();
    // Mark every node stale; a walk over the nodes is skipped while every node is known stale
    // already (none updated and the tree unchanged since the last such walk).
    void invalidateNodes();
    void invalidateNodeTransforms();
    // To be told when a node of this element was brought up to date by other means than
    // updateTransforms (ElementInstance::updateFrom).
    void nodeRefreshed() { allStaleVersion_ = 0; }
    void invalidateLighting(std::uint32_t flags);
    const Matrix34& worldMatrix() const { return worldMatrix_; }
    const Matrix34& inverseWorldMatrix() const { return inverseWorld_; }

    // Billboard hooks the world view calls while orienting billboards; they do nothing.
    void billboardYaw(float) {}
    void billboardEye(const Vector3&) {}
    void billboardForward(const Vector3&, const Vector3&) {}

    void stepMaterialFrames();
    void setTalking(bool on);
    void setMaterialMode6(bool run, bool forward);
    void setMaterialFrame(int bitmapId, int frame);
    // Each attachment triangle's flat colour into its mesh triangle's corners, every level.
    void resetTriangleColours();

    // The cursor for outside walkers over the flat order.
    NodeIterator nodeCursor{this};

    std::uint32_t flags = FlagOffScreen;
    // Tint factors: (1, 1, 1) neutral.
    float colour[3] = {1.0f, 1.0f, 1.0f};
    // Bounds: radius = largest scale component x modelRadius; centre and modelRadius in model
    // space; the box from the record.
    float radius = 0.0f;
    float modelRadius = 0.0f;
    Vector3 centre;
    Vector3 minimum;
    Vector3 maximum;
    Vector3 previousPosition;
    float cylinderHeight = 0.0f;
    float cylinderRadius = 0.0f;
    // The record's cylinder values; a combatant may resize them as its combat cylinder.
    float baseCylinderHeight = 0.0f;
    float baseCylinderRadius = 0.0f;
    std::uint16_t collisionShape = 0;
    Vector3 centreOfMass;
    float mass = 0.0f;
    float inverseInertia[3][3] = {};
    std::int32_t inertiaValid = 0;
    std::int32_t spaceIndex = -1;
    std::int32_t lodThresholds[4] = {0, 0, 0, 0};
    int currentLod = 0;
    int lodCount = 1;
    bool nodesUpdated = false;
    std::uint32_t instanceMaskLow = 0;
    std::uint32_t instanceMaskHigh = 0;

    // The record the element shows, or null (terrain); the item store rewrites it when the record
    // moves.
    Item* item = nullptr;

    // The element's collision object, owned by the physics system; removed with the element.
    void* collisionBody = nullptr;
    // Called by the destructor with collisionBody when it is set; installed by the physics system.
    using BodyRemover = void (*)(void* body);
    static void setBodyRemover(BodyRemover remover);
    static bool hasBodyRemover();

    // The element's animation controller (the head of its slave chain) and the animation system's
    // view of the element; both are released through the hook below when the element goes.
    QOAnimCon* animController = nullptr;
    void* animModel = nullptr;
    using AnimationRelease = void (*)(Element& element);
    static void setAnimationRelease(AnimationRelease release);
    static bool hasAnimationRelease();
    // Told of every element being destroyed (views forget their picks and reticle); null: none.
    using DestroyObserver = void (*)(const Element* element);
    static void setDestroyObserver(DestroyObserver observer);
    static bool hasDestroyObserver();

    // The draw list holding the element (flag 0x4000), which the destructor leaves; set by the
    // list's owner.
    DList* drawList = nullptr;

    // A view's walk along its draw list while it runs hooks that may run game code (an animation
    // brought up to date fires its markers: a blow kills, a shadow goes): an element leaving its
    // list moves the walk's next element on past it, and the element being drawn, destroyed, is
    // marked gone. One walk at a time; null: none.
    struct DrawWalk {
        const DList* current = nullptr;
        DList* next = nullptr;
        bool currentGone = false;
        // An element left its list, answering its former successor.
        void left(const DList* element, DList* successor)
        {
            if (next == element)
                next = successor;
        }
    };
    static void setDrawWalk(DrawWalk* walk);
    static DrawWalk* drawWalk();

    // Visits every node in flat order.
    template <typename F>
    void forEachNode(F f) const;

private:
    std::uint32_t allocateInstance();
    // Detaches the nodes of the number in the chain from start, children first; their roots.
    ElementInstance* collectInstance(ElementInstance* start, std::uint32_t number);
    Vector3 position_;
    Quaternion orientation_;
    Vector3 scale_{1.0f, 1.0f, 1.0f};
    int alpha_ = 255;
    bool matrixValid_ = false;
    // The rotation and scale parts of the three matrices hold for the orientation and scale: a
    // move alone leaves them, so that only the translations are worked out again.
    bool linearValid_ = false;
    Matrix34 worldMatrix_;
    Matrix34 inverseWorld_;
    Matrix34 inverseRotation_;
    Vector3 worldCentre_;
    ElementInstance* root_ = nullptr;
    ElementInstance* lastNode_ = nullptr;
    std::uint32_t nodeOrderVersion_ = 0;
    // nodeOrderVersion_ + 1 when every node was marked stale at that version and none has been
    // updated since; 0 otherwise.
    std::uint32_t allStaleVersion_ = 0;
    void markAllStale();
};

// Builds a new element for the appearance, or null when it has no usable record; runs on loader B.
Element* buildAppearanceElement(int appearanceId);
// A new element for the appearance (0 to 7999, any other id taken as 0), built by loader B ahead
// of everything it has queued while the caller waits. An appearance without a usable record is
// reported ("Appearance %d") and appearance 0 built instead. Null while loader B is
// not running.
Element* getAppearanceElement(int appearanceId);

template <typename F>
void Element::forEachNode(F f) const
{
    for (ElementInstance* node = root_; node;) {
        ElementInstance* next = node->flatNext;
        f(*node);
        node = next;
    }
}
