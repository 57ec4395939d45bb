#include "scene/AppearanceArchive.h"

#include <utility>

AppearanceArchive* appearanceArchive = nullptr;

AppearanceArchive::AppearanceArchive(std::string path) : path_(std::move(path))
{
    appearanceArchive = this;
}

AppearanceArchive::~AppearanceArchive()
{
    if (appearanceArchive == this)
        appearanceArchive = nullptr;
}
