#pragma once
// The base of the heads-up elements (kind 19): a cached gump under the game view that draws frames
// of its main bitmap and can flash: one pass through an animated bitmap's frames at a rate,
// ending on the resting (last) frame. Clicks on transparent pixels of the icon fall through.

#include <cstdint>
#include <span>
#include <vector>

#include "Gumps/Gump.h"

class Canvas;

class HudElement : public Gump {
public:
    static constexpr std::uint32_t Kind = 19;
    using Bitmap = std::vector<std::uint8_t>;

    // index is the element's number in the bar; bitmap the main bitmap's number (-1 for none).
    HudElement(Gump* parent, int index, int bitmap);

    int getIndex() const { return index_; }
    bool isTransparentAt(int x, int y, int frame) override;
    // The icon (its flash frame or its resting frame), then the children.
    void draw(const Rect* clip, int x, int y) override;
    int needsRedraw() override { return flashing_; }

    // Starts a flash at rate frames a second; nothing while hidden. animation selects one of the
    // element's animated bitmaps (0 its main one).
    virtual void flash(int rate, int animation = 0);
    bool isFlashing() const { return flashing_; }
    int flashRate() const { return rate_; }
    int flashAnimation() const { return animation_; }

    // Stored bitmaps and their frames.
    static Bitmap loadBitmap(int number);
    static int frameCount(const Bitmap& bitmap);
    // Frame index (-1: the last one); empty when there is none.
    static std::span<const std::uint8_t> frameOf(const Bitmap& bitmap, int index);
    static int frameWidth(std::span<const std::uint8_t> frame);
    static int frameHeight(std::span<const std::uint8_t> frame);

protected:
    // The rect from frame 0 of the main bitmap at (x, y).
    void placeAt(int x, int y);
    // The frame to draw of the flashing animation, ending the flash on its last frame; -1 when
    // not flashing (the resting frame is drawn).
    int flashFrame(const Bitmap& animated);
    // The flashing animation's bitmap (the main one by default).
    virtual const Bitmap& animationBitmap() const { return bitmap_; }
    // Draws the main bitmap's flash frame or its last frame at (x, y).
    void drawIcon(int x, int y);
    static void drawFrame(std::span<const std::uint8_t> frame, int x, int y);

    Bitmap bitmap_;
    bool flashing_ = false;
    int rate_ = 0;
    int animation_ = 0;
    std::uint32_t start_ = 0;

private:
    int index_;
};
