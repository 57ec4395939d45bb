#include "scene/AppearanceArchive.h"

#include "core/BackgroundLoader.h"
#include "scene/Element.h"

#include <utility>

AppearanceArchive* appearanceArchive = nullptr;

AppearanceArchive::AppearanceArchive(std::string path) : path_(std::move(path))
{
    appearanceArchive = this;
    BackgroundLoader::setMeshSource(this);
    BackgroundLoader::setElementBuilder(&buildAppearanceElement);
}

AppearanceArchive::~AppearanceArchive()
{
    if (appearanceArchive == this) {
        appearanceArchive = nullptr;
        BackgroundLoader::setMeshSource(nullptr);
        BackgroundLoader::setElementBuilder(nullptr);
    }
}

std::int32_t AppearanceArchive::entrySize(int)
{
    return 0;
}

std::int32_t AppearanceArchive::loadSize(int)
{
    return 0;
}

bool AppearanceArchive::readMesh(int, void*, std::int32_t)
{
    return false;
}
