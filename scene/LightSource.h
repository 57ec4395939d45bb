#pragma once
// A coloured light with a position, a reach and optional flicker or pulse; it may ride on an item.
// Radius 0 makes an unbounded light that reaches every mesh without attenuation.

#include <cstdint>
#include <cstdio>

#include "core/Vector3.h"

class LightSource {
public:
    static constexpr std::uint32_t Animated = 0x01;
    static constexpr std::uint32_t Negative = 0x02;
    static constexpr std::uint32_t Highlight = 0x04;
    static constexpr std::uint32_t Static = 0x08;
    static constexpr std::uint32_t ScaledReach = 0x10;
    static constexpr std::uint32_t FollowsOrientation = 0x20;
    static constexpr std::uint32_t ItemAttached = 0x40;

    struct Params {
        int red = 255;
        int green = 255;
        int blue = 255;
        Vector3 position;
        float falloff = 0.0f;
        float radius = 0.0f;
        std::uint32_t flags = 0;
    };

    // How lights count their references on item handle rows: take answers the row holding one
    // more reference (0 for a row that is not live), drop lets one go. The game installs its item
    // handle table's; without them a light keeps its row uncounted.
    struct RowCounting {
        std::uint32_t (*take)(std::uint32_t row) = nullptr;
        void (*drop)(std::uint32_t row) = nullptr;
    };
    static void setRowCounting(const RowCounting& counting);
    static const RowCounting& boundRowCounting();

    LightSource() = default;
    explicit LightSource(const Params& params);
    virtual ~LightSource() = default;

    // A handle row held with one counted reference; a copy holds one of its own.
    class ItemRow {
    public:
        ItemRow() = default;
        ItemRow(const ItemRow& other) { hold(other.row_); }
        ItemRow& operator=(const ItemRow& other);
        ~ItemRow() { release(); }
        // Takes a reference on row (none on a row that is not live: the result is 0), then lets
        // the previous one go.
        void hold(std::uint32_t row);
        void release();
        operator std::uint32_t() const { return row_; }

    private:
        std::uint32_t row_ = 0;
    };

    void setColour(int r, int g, int b);
    const std::uint8_t* getColour() const { return colour; }
    const std::uint8_t* getBaseColour() const { return baseColour; }
    void setPosition(const Vector3& p) { position = p; }
    const Vector3& getPosition() const { return position; }
    void setOffset(const Vector3& o) { offset = o; }
    const Vector3& getOffset() const { return offset; }
    void setFalloff(float f) { falloff = f < -0.9f ? -0.9f : f; }
    float getFalloff() const { return falloff; }
    void setRadius(float r) { radius = r; }
    float getRadius() const { return radius; }
    bool isAmbient() const { return radius == 0.0f; }
    void setFlickerRate(float r) { flickerRate = r; }
    void setFlickerDepth(float d) { flickerDepth = d; }
    void setFlickerMode(int m) { flickerMode = m; }
    void setFlickerTint(float t) { flickerTint = t; }
    float getFlickerRate() const { return flickerRate; }
    float getFlickerDepth() const { return flickerDepth; }
    int getFlickerMode() const { return flickerMode; }
    float getFlickerTint() const { return flickerTint; }
    // Rides on the item of the handle row, holding a reference on it; the previous item is let go.
    void holdItem(std::uint32_t row) { item.hold(row); }
    void releaseItem() { item.release(); }

    // One frame of flicker or pulse at tick now (ms); true when the colour changed or a random
    // flicker waits for its next change.
    bool updateFlicker(bool allowed, std::uint32_t now);

    // The save record; false when the file failed (load: short or unreadable). A loaded light holds
    // its item's row as holdItem does.
    bool save(std::FILE* file) const;
    bool load(std::FILE* file);

    std::uint32_t flags = 0;
    ItemRow item; // handle row of the item the light rides on, 0 none
    std::uint8_t colour[3] = {255, 255, 255};
    Vector3 position;
    Vector3 offset;
    float falloff = 0.0f;
    float radius = 0.0f;
    std::uint8_t baseColour[3] = {255, 255, 255};
    float flickerRate = 0.0f;
    float flickerDepth = 0.0f;
    std::int32_t flickerMode = 0;
    float flickerTint = 0.0f;
    std::uint32_t nextFlickerTick = 0;
    std::uint32_t lastTick = 0;
    std::uint32_t reserved[2] = {0, 0};
};
