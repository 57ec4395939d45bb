#pragma once
// A process's save record as bytes, and loading a process from bytes, through a temporary file.

#include <cstdint>
#include <vector>

class Process;

namespace testsupport {

// The bytes process.save wrote; saveResult receives its answer when given.
std::vector<std::uint8_t> savedProcess(Process& process, int* saveResult = nullptr);
// process.load over the bytes; answers its result.
int loadProcess(Process& process, const std::vector<std::uint8_t>& bytes);

} // namespace testsupport
