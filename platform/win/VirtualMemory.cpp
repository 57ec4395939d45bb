#include "platform/win/VirtualMemory.h"

#include <sys/mman.h>

namespace win {

void* reserveMemory(std::size_t size)
{
    if (size == 0)
        return nullptr;
    void* base = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return base == MAP_FAILED ? nullptr : base;
}

bool commitMemory(void* address, std::size_t size)
{
    return mprotect(address, size, PROT_READ | PROT_WRITE) == 0;
}

bool decommitMemory(void* address, std::size_t size)
{
    // A fresh anonymous mapping over the range drops the pages and keeps the address.
    void* again = mmap(address, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
    return again == address;
}

void releaseMemory(void* base, std::size_t size)
{
    if (base)
        munmap(base, size);
}

} // namespace win
