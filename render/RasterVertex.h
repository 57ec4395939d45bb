#pragma once
// The vertex of every triangle operation. In camera space x is to the right, depth along the view
// and y up; in screen space x and y are the pixel column and row (growing downward) and depth is
// kept from camera space. A world-space vertex holds world x, y and z in x, depth and y. Colours
// are 0..255.

#include <cstdint>

struct RasterVertex {
    float x = 0.0f;
    float depth = 0.0f;
    float y = 0.0f;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 0.0f;
    float specularRed = 0.0f;
    float specularGreen = 0.0f;
    float specularBlue = 0.0f;
    std::int32_t overbright = 0; // nonzero on a primitive's first vertex: also draw the overbright pass
    float u = 0.0f;
    float v = 0.0f;
};
