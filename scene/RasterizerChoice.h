#pragma once
// The back end the world view draws with, by the setting Game Rasterizer.

#include "render/D3D7Rasterizer.h"

class Rasterizer;

// The settings the DirectX back ends are made with; the defaults until the game sets them.
void setSceneRasterizerSettings(const D3D7Settings& settings);

// A rasterizer of the type, owned by the caller, made for the framework's main window; null when the
// type has no back end here or the Glide back end cannot start (logged). A Direct3D 6 back end that
// cannot start (reported) is returned asleep: it draws once woken.
Rasterizer* createSceneRasterizer(int type, int width, int height, int depth);
