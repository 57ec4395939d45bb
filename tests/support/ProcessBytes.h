#pragma once
// A process's save record as bytes, and loading a process from bytes, through a temporary file.

#include "core/ProcessTable.h"

#include <cstdint>
#include <vector>

class Process;

namespace testsupport {

// The bytes process.save wrote; saveResult receives its answer when given.
std::vector<std::uint8_t> savedProcess(Process& process, int* saveResult = nullptr);
// process.load over the bytes; answers its result.
int loadProcess(Process& process, const std::vector<std::uint8_t>& bytes);

// As the save-game factory does: built unregistered, loaded, then put back under its own pid;
// null (and deleted) when the record is refused.
template <typename P> P* restoredProcess(const std::vector<std::uint8_t>& bytes)
{
    setProcessRegistrationEnabled(false);
    auto* process = new P;
    setProcessRegistrationEnabled(true);
    if (loadProcess(*process, bytes) != 1 || !reregisterProcess(process)) {
        delete process;
        return nullptr;
    }
    return process;
}

} // namespace testsupport
