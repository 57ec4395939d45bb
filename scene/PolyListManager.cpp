#include "scene/PolyListManager.h"

#include <algorithm>

PolyListManager* polyListManager = nullptr;

PolyListManager::PolyListManager()
{
    polyListManager = this;
}

PolyListManager::~PolyListManager()
{
    shutdown();
    if (polyListManager == this)
        polyListManager = nullptr;
}

void PolyListManager::shutdown()
{
    lists_[0].clear();
    lists_[1].clear();
}

PolyListManager::CanvasList* PolyListManager::findMutable(const Canvas* canvas, int* list)
{
    for (int n = 0; n < 2; ++n) {
        for (CanvasList& entry : lists_[n]) {
            if (entry.canvas == canvas) {
                if (list)
                    *list = n;
                return &entry;
            }
        }
    }
    return nullptr;
}

const PolyListManager::CanvasList* PolyListManager::find(const Canvas* canvas, int* list) const
{
    return const_cast<PolyListManager*>(this)->findMutable(canvas, list);
}

void PolyListManager::buildCanvasList(const Canvas* canvas, float x, float y, int list)
{
    if (!canvas)
        return;
    if (CanvasList* entry = findMutable(canvas, nullptr)) {
        entry->x = x;
        entry->y = y;
        return;
    }
    lists_[list == 1 ? 1 : 0].push_back(CanvasList{canvas, x, y, true, false});
}

void PolyListManager::release(const Canvas* canvas)
{
    for (auto& entries : lists_)
        std::erase_if(entries, [canvas](const CanvasList& entry) { return entry.canvas == canvas; });
}

void PolyListManager::moveTo(const Canvas* canvas, float x, float y)
{
    if (CanvasList* entry = findMutable(canvas, nullptr)) {
        entry->x = x;
        entry->y = y;
    }
}

void PolyListManager::bringToFront(const Canvas* canvas)
{
    int list = 0;
    CanvasList* entry = findMutable(canvas, &list);
    if (!entry)
        return;
    const CanvasList kept = *entry;
    std::erase_if(lists_[list], [canvas](const CanvasList& e) { return e.canvas == canvas; });
    lists_[list].push_back(kept);
}

void PolyListManager::setVisible(const Canvas* canvas, bool shown)
{
    if (CanvasList* entry = findMutable(canvas, nullptr))
        entry->visible = shown;
}

void PolyListManager::setAnimated(const Canvas* canvas, bool animated)
{
    if (CanvasList* entry = findMutable(canvas, nullptr))
        entry->animated = animated;
}
