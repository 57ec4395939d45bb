// The world view's save record and its screenshot names.

#include "scene/WorldView.h"

#include <cmath>
#include <unistd.h>

#include "core/BitmapFrameHeader.h"
#include "core/CrashBox.h"
#include "core/detail/LittleEndian.h"
#include "core/SaveStream.h"
#include "render/Rasterizer.h"
#include "core/SaveFields.h"
#include "scene/StoredBitmap.h"

namespace {

// save puts this number first in the record. load takes 2 and also 1, whose record ends after the
// middle clip distance and has no overlay count or overlay records.
constexpr std::int32_t SaveVersion = 2;
constexpr int ScreenshotNames = 100000;

} // namespace

// Names are tried from 0 upward, so a gap is filled before the numbering grows: with q7-0.tga and
// q7-2.tga present the answer is q7-1.tga.
std::string WorldView::freeScreenshotName(const std::function<bool(const std::string&)>& exists)
{
    char name[32];
    for (int n = 0; n < ScreenshotNames; ++n) {
        std::snprintf(name, sizeof name, "q7-%d.tga", n);
        if (!exists(name))
            return name;
    }
    return {};
}

bool WorldView::takeScreenshot()
{
    const std::string name =
        freeScreenshotName([](const std::string& candidate) { return ::access(candidate.c_str(), F_OK) == 0; });
    if (name.empty()) {
        // Every name is taken: overwriting the last one would lose a picture.
        logMessage("No screenshot taken: q7-0.tga to q7-99999.tga all exist\n");
        return false;
    }
    if (!rasterizer_ || !rasterizer_->saveScreenshot(name.c_str()))
        return false;
    // The camera the picture was taken with, so that what it shows can be placed again.
    rebuildCamera();
    logMessage("Screenshot %s: eye %.3f %.3f %.3f orientation %.7f %.7f %.7f %.7f field of view %.5f %.5f screen %d %d drawn %d enclosed hidden %d\n",
               name.c_str(), eye_.x, eye_.y, eye_.z, orientation_.w, orientation_.x, orientation_.y, orientation_.z, fovX_,
               fovY_, width_, height_, counts_.drawn, counts_.enclosedHidden);
    return true;
}

// The order and width of the fields must match load. Version 4 bytes, target 12, angles 12,
// distance and mode 8, the still flag 1, field of view and clip distances 16 and the count 4 make
// 57, which is SavedOverlaysAt; a field added before the overlays moves that constant too.
bool WorldView::save(std::FILE* file) const
{
    using namespace savefields;
    const std::uint8_t still = stillScene_ ? 1 : 0;
    if (!(writeInt(file, SaveVersion) && writeFloat(file, target_.x) && writeFloat(file, target_.y) &&
          writeFloat(file, target_.z) && writeFloat(file, yaw_) && writeFloat(file, pitch_) && writeFloat(file, roll_) &&
          writeInt(file, cameraDistance_) && writeInt(file, cameraMode_) && writeBytes(file, &still, 1) &&
          writeFloat(file, fovX_) && writeFloat(file, nearClip_) && writeFloat(file, farClip_) && writeFloat(file, middleClip_) &&
          writeInt(file, OverlayCount)))
        return false;
    // The overlays' save is given no file and its outcome is not looked at here, so the scope
    // supplies the file and SaveStream::error tells afterwards whether a write failed.
    const SaveStreamScope scope(file);
    for (const ScreenOverlay& overlay : overlays_)
        overlay.save();
    return !SaveStream::error;
}

// Everything is read into locals first and the members are assigned only after the last read has
// succeeded, which is what leaves the view unchanged on failure.
bool WorldView::load(std::FILE* file)
{
    using namespace savefields;
    std::int32_t version = 0;
    if (!readInt(file, version))
        return false;
    if (version != 1 && version != 2) {
        // Reading on would take the following records' bytes for this one's.
        logMessage("World view record version %d is unknown; the game cannot be loaded\n", version);
        return false;
    }
    Vector3 target;
    float yaw = 0, pitch = 0, roll = 0, fov = 0, nearClip = 0, farClip = 0, middleClip = 0;
    std::int32_t distance = 0, mode = 0;
    // Read to step over its byte; stillScene_ is not set from it.
    std::uint8_t still = 0;
    if (!(readFloat(file, target.x) && readFloat(file, target.y) && readFloat(file, target.z) && readFloat(file, yaw) &&
          readFloat(file, pitch) && readFloat(file, roll) && readInt(file, distance) && readInt(file, mode) &&
          readBytes(file, &still, 1) && readFloat(file, fov) && readFloat(file, nearClip) && readFloat(file, farClip) &&
          readFloat(file, middleClip)))
        return false;
    // Loading works on a copy, so a failure at the fifth overlay does not leave four replaced. For
    // version 1 the copy goes back as it was.
    std::array<ScreenOverlay, OverlayCount> overlays = overlays_;
    if (version == 2) {
        std::int32_t count = 0;
        if (!readInt(file, count) || count < 0) {
            logMessage("World view record holds a bad overlay count\n");
            return false;
        }
        // Another number of overlays than the view has is read and dropped.
        const SaveStreamScope scope(file);
        ScreenOverlay scratch;
        // With a count of 6 all six records go into scratch and the view keeps its own eight;
        // reading them still matters, because it leaves the file at the record that follows.
        for (std::int32_t i = 0; i < count; ++i)
            if (!(count == OverlayCount ? overlays[std::size_t(i)] : scratch).load())
                return false;
    }
    overlays_ = overlays;
    // The overlays must cover the screen as it is now, which may differ from the one the game was
    // saved on.
    for (ScreenOverlay& overlay : overlays_)
        overlay.setSize(float(width_), float(height_));
    // A NaN or infinity here would spread through the orientation into the camera transforms. The
    // clip distances skip this step because their setters already turn such values into 1.0.
    auto finiteOr = [](float value, float fallback) { return std::isfinite(value) ? value : fallback; };
    target_ = Vector3(finiteOr(target.x, 0.0f), finiteOr(target.y, 0.0f), finiteOr(target.z, 0.0f));
    yaw_ = finiteOr(yaw, 0.0f);
    pitch_ = finiteOr(pitch, 0.0f);
    roll_ = finiteOr(roll, 0.0f);
    cameraDistance_ = distance;
    cameraMode_ = mode;
    setFarClipDistance(farClip);
    setNearClipDistance(nearClip);
    setMiddleClipDistance(middleClip);
    // The record holds angles but no orientation, so the orientation is derived from them, after
    // they are assigned and before the camera is rebuilt from it.
    orientFromAngles();
    rebuildCamera();
    // Only the horizontal angle is stored; this form sets both axes from it.
    setFieldOfView(fov);
    // The corners depend on the camera, the field of view and the far distance, so they come after
    // all three.
    computeFarCorners();
    return true;
}

std::optional<GrabbedFrame> WorldView::captureFrame(bool backBuffer) const
{
    if (!rasterizer_)
        return std::nullopt;
    const std::vector<std::uint8_t> bitmap = rasterizer_->captureScreen(backBuffer);
    const std::span<const std::uint8_t> frame = StoredBitmap::frame(bitmap, 0);
    BitmapFrameHeader header;
    // The header is read only from a frame that is not empty, and the sizes are tested before they
    // are converted to unsigned, where a negative one would become huge.
    if (frame.empty() || !header.read(frame) || !(header.flags & BitmapFrameHeader::Pixels16) || header.width <= 0 ||
        header.height <= 0 || !StoredBitmap::rowsInside(frame))
        return std::nullopt;
    GrabbedFrame grabbed;
    grabbed.flags = GrabbedFrame::Flag16Bit;
    grabbed.width = header.width;
    grabbed.height = header.height;
    const auto width = static_cast<std::size_t>(header.width);
    grabbed.pixels16.resize(width * static_cast<std::size_t>(header.height));
    for (int y = 0; y < header.height; ++y) {
        // A table of 4-byte row offsets, counted from the start of the frame, follows the header:
        // the entry of row 3 lies 12 bytes into it. The rows are copied out without gaps, pixel
        // (x, y) landing at y * width + x.
        const std::size_t row = detail::loadU32(frame, BitmapFrameHeader::Size + 4u * static_cast<std::size_t>(y));
        if (row + 2 * width > frame.size())
            return std::nullopt;
        for (std::size_t x = 0; x < width; ++x)
            grabbed.pixels16[static_cast<std::size_t>(y) * width + x] = detail::loadU16(frame, row + 2 * x);
    }
    return grabbed;
}

bool WorldView::grabFrame()
{
    std::optional<GrabbedFrame> grabbed = captureFrame(false);
    if (!grabbed)
        return false;
    grabbedFrame_ = std::move(grabbed);
    return true;
}
