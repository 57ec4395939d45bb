#pragma once
// The scene's polygon lists. The interface lists are 2D lists keyed by a canvas: each shows a
// canvas at a screen position, in one of two lists drawn in order (first drawn first).

#include <vector>

class Canvas;

class PolyListManager {
public:
    struct CanvasList {
        const Canvas* canvas = nullptr;
        float x = 0.0f;
        float y = 0.0f;
        bool visible = true;
        bool animated = false;
    };

    PolyListManager();
    ~PolyListManager();
    PolyListManager(const PolyListManager&) = delete;
    PolyListManager& operator=(const PolyListManager&) = delete;

    // Frees every list; the destructor runs it.
    void shutdown();

    // Builds the list of canvas at (x, y) in list 0 or 1 (any other value is list 0), or rebuilds
    // it there when it exists (it keeps its place in its list and its flags).
    void buildCanvasList(const Canvas* canvas, float x, float y, int list);
    // Removes the canvas's list; nothing when it has none.
    void release(const Canvas* canvas);
    void moveTo(const Canvas* canvas, float x, float y);
    // Unlinks the canvas's list and appends it again, so that it is drawn last.
    void bringToFront(const Canvas* canvas);
    void setVisible(const Canvas* canvas, bool shown);
    void setAnimated(const Canvas* canvas, bool animated);

    // The canvas's list and the list number it is in; null when it has none.
    const CanvasList* find(const Canvas* canvas, int* list = nullptr) const;
    // The lists in drawing order.
    const std::vector<CanvasList>& canvasLists(int list) const { return lists_[list == 1 ? 1 : 0]; }

private:
    CanvasList* findMutable(const Canvas* canvas, int* list);

    std::vector<CanvasList> lists_[2];
};

// Published by the constructor; null while none exists.
extern PolyListManager* polyListManager;
