#pragma once
// Start slots made once and replayed: make-start-slot's result depends only on the game folder's
// files, the slot, map and tag, and the program itself, so the files a run wrote into the folder
// (and what it printed) are kept under a key made of all of these, and the next request with the
// same key copies them in instead of playing the game again. Safe for test programs that run at
// the same time: an entry is written under a temporary name and renamed into place whole.

#include <functional>
#include <string>

namespace testsupport {

struct StartSlotRequest {
    std::string folder; // the game folder the slot is made in
    int slot = 0;
    int map = 0;
    int tag = 0;
};

// Answers make's exit code and output, or replays a kept run of the same key. make runs the
// program on request.folder and answers its exit code, with what it printed in output. Only runs
// that answer 0 are kept, under cacheRoot; program is the file whose size and modification time
// stand for the program (a rebuilt program finds no entries of the one before, and drops them).
int startSlotOnce(const StartSlotRequest& request, const std::string& program, const std::string& cacheRoot,
                  const std::function<int(std::string& output)>& make, std::string& output);

} // namespace testsupport
