#pragma once
// Two slot files of one moment compared byte for byte, each difference named by where it lies: the
// header and thumbnail, a part of the processes file (its blocks and process records, through the
// layouts the two saves wrote), the diary or a map's item pool.

#include <string>
#include <vector>

#include "shell/ProcessesLayout.h"

class SaveFileDiff {
public:
    struct Save {
        std::string bytes;                          // the whole slot file
        std::vector<ProcessesLayout::Part> layout;  // of its processes file
    };

    // The differences between the two saves, one line each ("processes.dat: the combat block
    // differs from byte 12"); empty when they are the same bytes.
    static std::vector<std::string> differences(const Save& first, const Save& second);
};
