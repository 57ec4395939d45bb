#include "scene/WorldView.h"

#include "render/Rasterizer.h"

WorldView::WorldView() = default;

WorldView::~WorldView()
{
    release();
}

bool WorldView::create(int, int, int, int width, int height, Canvas*, int, int, int, int)
{
    scaleX = static_cast<float>(width) / 640.0f;
    scaleY = static_cast<float>(height) / 480.0f;
    return rasterizer_ != nullptr;
}

void WorldView::release()
{
    delete rasterizer_;
    rasterizer_ = nullptr;
}

void WorldView::setPosition(float x, float y, float height)
{
    eye = Vector3(x, y, height);
}

void WorldView::presentAndClear()
{
}

void WorldView::drawScene()
{
}

void WorldView::checkLostDevice()
{
}

void WorldView::addToDrawList(Element* element)
{
    if (!element)
        return;
    for (const DrawListEntry& entry : drawList_)
        if (entry.element == element)
            return;
    drawList_.push_back(DrawListEntry{element, 0});
}

void WorldView::removeFromDrawList(Element* element)
{
    for (auto it = drawList_.begin(); it != drawList_.end(); ++it) {
        if (it->element == element) {
            drawList_.erase(it);
            return;
        }
    }
}
