/*
 * Holds the player's pointer mode, picks, reach distances and reticle, and saves part of them.
 * Picks are replaced as a set by setPicks and dropped by clearPicks, which forgetElement and load
 * also use. The picked element is borrowed while the reticle is owned, so forgetElement has to be
 * told of a dying element before either pointer is used again.
 */
#include "scene/ViewState.h"

#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/Mesh.h"
#include "core/SaveFields.h"

namespace {

struct FrameRow {
    std::int32_t kind;
    std::int32_t band;
    int frame;
};

// Each pair of kind and band stands here once, so the order of rows does not matter. Kind 2 in
// band 1 gives frame 8; band 2 gives frame 6 for kinds 1 to 4 but frame 2 for kind 0.
constexpr FrameRow frameTable[] = {
    {0, 0, 0},  {0, 1, 1},  {0, 2, 2}, {4, 0, 3}, {4, 1, 3},  {4, 2, 6},  {1, 0, 4},  {1, 1, 5},
    {1, 2, 6},  {2, 0, 7},  {2, 1, 8}, {2, 2, 6}, {3, 0, 10}, {3, 1, 11}, {3, 2, 6},
};

} // namespace

ViewState::~ViewState()
{
    delete reticle_;
}

int ViewState::setMode(int mode)
{
    const int previous = mode_;
    mode_ = mode;
    return previous;
}

bool ViewState::setScripted(bool scripted)
{
    // The picks are hidden by the getters, not erased, so they can be read again once the flag is
    // cleared.
    const bool previous = suppressPicks_ != 0;
    suppressPicks_ = scripted ? 1 : 0;
    return previous;
}

void ViewState::clearPicks()
{
    // The point and the pickA_ and pickB_ pair are kept; load relies on this, as it calls here
    // after restoring them.
    pickedItem_ = nullptr;
    pickedElement_ = nullptr;
    pickC_ = 0;
    pickD_ = 0;
}

void ViewState::setPicks(const Vector3& point, Element* element, Item* item, std::int32_t a, std::int32_t b,
                         std::int32_t c, std::int32_t d)
{
    pickedPoint_ = point;
    pickedElement_ = element;
    pickedItem_ = item;
    pickA_ = a;
    pickB_ = b;
    pickC_ = c;
    pickD_ = d;
}

void ViewState::forgetElement(const Element* element)
{
    if (element && element == pickedElement_)
        clearPicks();
    // The pointer is dropped without a delete, because the element is already being destroyed.
    if (element && element == reticle_)
        reticle_ = nullptr;
}

float ViewState::setDistance(int index, float value)
{
    if (index < 0 || index > 2)
        return 0.0f;
    const float old = distances_[index];
    distances_[index] = value;
    return old;
}

float ViewState::getDistance(int index) const
{
    return index >= 0 && index <= 2 ? distances_[index] : 0.0f;
}

void ViewState::setReticleElement(Element* element)
{
    // Setting the same element again must not delete it; passing null deletes the old one.
    if (element != reticle_)
        delete reticle_;
    reticle_ = element;
}

int ViewState::reticleFrame(std::int32_t kind, std::int32_t rangeBand)
{
    for (const FrameRow& row : frameTable)
        if (row.kind == kind && row.band == rangeBand)
            return row.frame;
    return 0;
}

void ViewState::updateReticleFrame()
{
    if (!reticle_ || !reticle_->root() || !reticle_->root()->mesh())
        return;
    std::vector<Material>& materials = reticle_->root()->mesh()->getMaterials();
    if (!materials.empty())
        materials.front().frame = static_cast<std::uint8_t>(reticleFrame(kind, rangeBand));
}

bool ViewState::save(std::FILE* file) const
{
    using namespace savefields;
    // The order of these writes is the record's layout, and load must read in the same order. The
    // range band and the reticle are not part of it.
    return writeInt(file, SaveVersion) && writeInt(file, mode_) && writeInt(file, kind) && writeInt(file, suppressPicks_) &&
           writeFloat(file, distances_[0]) && writeFloat(file, distances_[1]) && writeFloat(file, distances_[2]) &&
           writeFloat(file, pickedPoint_.x) && writeFloat(file, pickedPoint_.y) && writeFloat(file, pickedPoint_.z) &&
           writeInt(file, pickA_) && writeInt(file, pickB_);
}

bool ViewState::load(std::FILE* file)
{
    using namespace savefields;
    std::int32_t version = -1;
    if (!readInt(file, version) || version != SaveVersion)
        return false;
    std::int32_t mode = 0, kindValue = 0, suppress = 0, a = 0, b = 0;
    float distances[3];
    Vector3 point;
    if (!(readInt(file, mode) && readInt(file, kindValue) && readInt(file, suppress) && readFloat(file, distances[0]) &&
          readFloat(file, distances[1]) && readFloat(file, distances[2]) && readFloat(file, point.x) &&
          readFloat(file, point.y) && readFloat(file, point.z) && readInt(file, a) && readInt(file, b)))
        return false;
    mode_ = mode;
    kind = kindValue;
    suppressPicks_ = suppress;
    for (int i = 0; i < 3; ++i)
        distances_[i] = distances[i];
    pickedPoint_ = point;
    pickA_ = a;
    pickB_ = b;
    // Element and item pointers are not in the record, so the ones held from before the load are
    // dropped.
    clearPicks();
    return true;
}
