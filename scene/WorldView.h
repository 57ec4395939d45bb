#pragma once
// The one world view: projection, camera draw list and the frame steps, drawing through the
// rasterizer it creates. For now it keeps its camera and view fields and an empty draw list, and
// makes no rasterizer: creation answers false and the frame steps draw nothing.

#include <vector>

#include "core/Vector3.h"

class Canvas;
class Element;
class Rasterizer;

class WorldView {
public:
    struct DrawListEntry {
        Element* element = nullptr;
        unsigned flags = 0;
    };

    WorldView();
    virtual ~WorldView();

    // Creates the rasterizer numbered as the setting Game Rasterizer for the game window.
    virtual bool create(int rasterizer, int x, int y, int width, int height, Canvas* canvas, int centreX,
                        int centreY, int flags, int depth);
    virtual void release();
    // Places the camera at x, y and the height.
    virtual void setPosition(float x, float y, float height);

    void addPitch(float radians) { pitch += radians; }
    void setYaw(float radians) { yaw = radians; }
    void setCameraMode(int mode) { cameraMode = mode; }

    // The three frame steps, in this order each frame.
    void presentAndClear();
    void drawScene();
    void checkLostDevice();

    Rasterizer* rasterizer() const { return rasterizer_; }
    const std::vector<DrawListEntry>& cameraDrawList() const { return drawList_; }
    // The draw list borrows the element; adding one already listed changes nothing.
    void addToDrawList(Element* element);
    void removeFromDrawList(Element* element);

    Vector3 target;
    Vector3 eye;
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    int cameraMode = 0;
    float farClip = 5000.0f;
    float middleClip = 3500.0f;
    float viewDistance = 0.0f;
    float scaleFactor = 1.0f;
    float scaleX = 1.0f;  // gump coordinates (640 x 480) to window pixels
    float scaleY = 1.0f;
    int reload = 0;

private:
    Rasterizer* rasterizer_ = nullptr;
    std::vector<DrawListEntry> drawList_;
};
