#pragma once
// Where each part of the processes file the game last wrote begins: its fixed blocks and each
// process record by class name and pid, so that a difference between two such files can be named.

#include <cstdint>
#include <string>
#include <vector>

class ProcessesLayout {
public:
    struct Part {
        std::string name;
        std::uint64_t offset;  // bytes from the start of the file
    };

    // A new file is being written: the parts noted before go.
    static void begin();
    // The part named starts at the save stream's current position.
    static void note(const std::string& name);
    // The parts of the file written last, in file order.
    static std::vector<Part> last();
};
