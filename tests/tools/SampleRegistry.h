#pragma once
// The sample texts' name registry as the registry file's text ("<number> <name>" lines), for a
// RegistryManager loaded in a test.

#include "tools/SampleTexts.h"

#include <string>

inline std::string sampleRegistryText(const SampleTexts& texts)
{
    std::string names;
    for (const auto& name : texts.registry)
        names += std::to_string(name.number) + " " + name.name + "\n";
    return names;
}
