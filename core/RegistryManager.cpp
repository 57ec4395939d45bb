#include "core/RegistryManager.h"

RegistryManager* registryManager = nullptr;

RegistryManager::RegistryManager()
{
    registryManager = this;
}

RegistryManager::~RegistryManager()
{
    if (registryManager == this)
        registryManager = nullptr;
}

int RegistryManager::getNumber(const char* /*name*/) const
{
    return 0;
}
