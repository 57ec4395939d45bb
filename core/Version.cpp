#include "core/Version.h"

#include <cstdio>

char versionText[VersionTextSize] = {};

void composeVersionText()
{
    std::snprintf(versionText, sizeof versionText, "%d.%02df", 1, 19);
}

const char* getVersionString()
{
    return versionText;
}
