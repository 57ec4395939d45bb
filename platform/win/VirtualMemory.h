#pragma once
// Reserved address ranges whose pages are committed and decommitted in place: the range's base
// address never moves. Sizes and offsets are multiples of the system page size (4096 here).

#include <cstddef>

namespace win {

// Reserves size bytes of address space with no access; null on failure.
void* reserveMemory(std::size_t size);
// Makes [address, address + size) readable and writable, zero-filled when newly committed. The range
// must lie in a reservation.
bool commitMemory(void* address, std::size_t size);
// Gives the pages back to the system; they read as zero and are inaccessible until committed again.
bool decommitMemory(void* address, std::size_t size);
// Releases a whole reservation made by reserveMemory.
void releaseMemory(void* base, std::size_t size);

} // namespace win
