#pragma once
// The on-screen metrics line: frames a second, the far and middle clip distances, polygons and
// texture kilobytes a frame, as the frame metrics report them once a second.

#include <cstdint>
#include <string>

#include "Gumps/Gump.h"

class FrameMetricsGump : public Gump {
public:
    static constexpr std::uint32_t Kind = 17;

    explicit FrameMetricsGump(Gump* parent);

    // Stores the five values and marks the line for redrawing.
    void update(std::uint32_t frames, std::int32_t farClip, std::int32_t middleClip, std::uint32_t polygons,
                std::uint32_t textureKb);
    const std::string& text() const { return text_; }

private:
    std::string text_;
};
