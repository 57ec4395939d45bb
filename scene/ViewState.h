#pragma once
// How the player interacts with the view: the pointer mode (mouse-look or free cursor), the pick
// suppression that scripted sequences and conversations raise, the reticle element, three reach
// distances, and what the player currently points at. The camera controller fills the picks, the
// reticle kind and the range band each frame.

#include <cstdint>
#include <cstdio>

#include "core/Vector3.h"

class Element;
class Item;

class ViewState {
public:
    static constexpr std::int32_t SaveVersion = 0;
    // The appearance of the aiming reticle.
    static constexpr int ReticleAppearance = 3636;

    // Reticle kinds.
    static constexpr std::int32_t KindNothing = 1;
    static constexpr std::int32_t KindMovable = 2;
    static constexpr std::int32_t KindUsable = 3;
    static constexpr std::int32_t KindScripted = 4;

    // The program-wide pointer-mode flag: set from the start, cleared only while a scripted
    // sequence holds the camera; the camera controller suppresses picks while it is clear.
    static inline bool pointerModeFlag = true;

    ViewState() = default;
    // Deletes the reticle element.
    ~ViewState();
    ViewState(const ViewState&) = delete;
    ViewState& operator=(const ViewState&) = delete;

    // 0 mouse-look, 1 free cursor. Answers the previous mode.
    int getMode() const { return mode_; }
    int setMode(int mode);
    // While set, the pick getters answer null. Answers the previous value.
    bool setScripted(bool scripted);
    bool isScripted() const { return suppressPicks_ != 0; }

    Item* getPickedItem() const { return suppressPicks_ ? nullptr : pickedItem_; }
    Element* getPickedElement() const { return suppressPicks_ ? nullptr : pickedElement_; }
    std::int32_t getPickC() const { return suppressPicks_ ? 0 : pickC_; }
    std::int32_t getPickD() const { return suppressPicks_ ? 0 : pickD_; }
    Vector3 getPickedPoint() const { return pickedPoint_; }
    void getPickPair(std::int32_t& a, std::int32_t& b) const
    {
        a = pickA_;
        b = pickB_;
    }
    // Item, element and the two further words to 0.
    void clearPicks();
    // The camera controller's pick result.
    void setPicks(const Vector3& point, Element* element, Item* item, std::int32_t a, std::int32_t b, std::int32_t c,
                  std::int32_t d);
    void setPickedPoint(const Vector3& point) { pickedPoint_ = point; }
    // An element being destroyed: picks that name it are cleared.
    void forgetElement(const Element* element);

    // 0 near (250), 1 reach (500), 2 far (1500); answers the old value. Indexes outside 0..2
    // change nothing and answer 0.
    float setDistance(int index, float value);
    float getDistance(int index) const;

    std::int32_t kind = KindNothing;
    // The camera controller's reticle state: 0 hit within 250 units, 1 farther, 2 nothing in reach.
    std::int32_t rangeBand = 2;

    // The reticle element (owned) and the material array of its root mesh.
    void setReticleElement(Element* element);
    Element* reticleElement() const { return reticle_; }
    // The reticle frame of a kind and range band, 0 for a pair not in the table.
    static int reticleFrame(std::int32_t kind, std::int32_t rangeBand);
    // Sets the frame of the reticle's first material from the table.
    void updateReticleFrame();

    // The save record; load fails (state unchanged) on a short record or another version.
    bool save(std::FILE* file) const;
    bool load(std::FILE* file);

private:
    Element* reticle_ = nullptr;
    std::int32_t mode_ = 0;
    std::int32_t suppressPicks_ = 0;
    float distances_[3] = {250.0f, 500.0f, 1500.0f};
    Vector3 pickedPoint_;
    std::int32_t pickA_ = 0;
    std::int32_t pickB_ = 0;
    Item* pickedItem_ = nullptr;
    Element* pickedElement_ = nullptr;
    std::int32_t pickC_ = 0;
    std::int32_t pickD_ = 0;
};
