#pragma once
// The 3D drawing back end behind one abstract interface; one instance is owned by the world view.
// For now only the operations the game object calls exist; the back ends come with their own code.

class Rasterizer {
public:
    virtual ~Rasterizer();

    // Leaves exclusive full-screen drawing so that a system message box can be seen.
    virtual void releaseDisplay() = 0;
    virtual void setMipMapLevel(int level) = 0;
    // Switches the fog of the rasterizer's fog table on or off.
    virtual void setFogEnabled(bool enabled) = 0;
};
