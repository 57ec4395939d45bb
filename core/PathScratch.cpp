/*
 * Creates the zero-filled buffer on demand and nulls the pointer when freeing it, so a later
 * pathScratch call makes a fresh one.
 */
#include "core/PathScratch.h"

namespace {

char* scratch = nullptr;  // owned; PathScratchSize bytes

} // namespace

void allocatePathScratch()
{
    if (!scratch)
        scratch = new char[PathScratchSize]();
}

void freePathScratch()
{
    delete[] scratch;
    scratch = nullptr;
}

char* pathScratch()
{
    allocatePathScratch();
    return scratch;
}
