#pragma once
// The on-screen metrics label: frames a second, the two clipping counters, polygons and texture
// kilobytes a frame, as the frame statistics report them once a second. It keeps the width of its
// template whatever the numbers are.

#include <array>
#include <cstdint>

#include "Gumps/LabelGump.h"

class FrameMetricsGump : public LabelGump {
public:
    static constexpr const char* Template = "FPS:XXX Clipping:XXXXX/XXXXX PPF:XXXX TPF(KB):XXXX";

    explicit FrameMetricsGump(Gump* parent);

    // Stores the five counters and marks the label for drawing.
    void setValues(std::int32_t fps, std::int32_t clipped, std::int32_t total, std::int32_t ppf, std::int32_t tpf);
    int onMouse(GumpEvent*) override { return 0; }
    void draw(const Rect* clip, int x, int y) override;

    // The line for the counters, each clamped to its field.
    static std::array<char, 51> format(std::int32_t fps, std::int32_t clipped, std::int32_t total, std::int32_t ppf,
                                       std::int32_t tpf);
    const char* buffer() const { return buffer_.data(); }
    const std::array<std::int32_t, 5>& values() const { return counters_; }

private:
    std::array<std::int32_t, 5> counters_{};
    std::array<char, 51> buffer_{};
};
