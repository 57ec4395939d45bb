#include "scene/Mesh.h"

Mesh::~Mesh() = default;
