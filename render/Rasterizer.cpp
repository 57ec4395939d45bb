#include "render/Rasterizer.h"

Rasterizer::~Rasterizer() = default;
