#pragma once
// The name/number registry of registry.txt: symbolic names (model nodes, hard points, effects) and
// the numbers the data files use for them. For now it reads no file and knows no name.

class RegistryManager {
public:
    RegistryManager();
    ~RegistryManager();
    RegistryManager(const RegistryManager&) = delete;
    RegistryManager& operator=(const RegistryManager&) = delete;

    // The number registered for the name, letter case ignored; 0 when none is.
    int getNumber(const char* name) const;
};

// Published by the constructor; null while none exists.
extern RegistryManager* registryManager;
