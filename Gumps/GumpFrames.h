#pragma once
// The frames gumps draw on the library's current canvas, for an inclusive rectangle and a palette
// colour: plain (an outline in colour 0 around a fill), bevelled (lit top-left, shaded
// bottom-right) and sunken. Shades are the palette's neighbours of the colour (c - 2 and c + 2).

class GumpFrames {
public:
    static void drawPlain(int left, int top, int right, int bottom, int colour);
    static void drawBevel(int left, int top, int right, int bottom, int colour);
    static void drawSunken(int left, int top, int right, int bottom, int colour);
};
