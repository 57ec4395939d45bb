#include "ui/FrameMetricsGump.h"

#include <cstdio>

FrameMetricsGump::FrameMetricsGump(Gump* parent) : Gump(GumpId(GumpId::make(Kind, 0)), parent, 0)
{
    rect = Rect{4, 4, 324, 20};
}

void FrameMetricsGump::update(std::uint32_t frames, std::int32_t farClip, std::int32_t middleClip,
                              std::uint32_t polygons, std::uint32_t textureKb)
{
    char line[128];
    std::snprintf(line, sizeof line, "FPS %u  Far %d  Middle %d  Polys %u  Tex KB %u", frames, farClip, middleClip,
                  polygons, textureKb);
    text_ = line;
    redraw();
}
