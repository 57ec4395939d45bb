#pragma once

// The shared line buffer of the file finders (list files are read into it): PathScratchSize bytes
// that the program entry allocates when it starts and frees before it returns. Main thread only.
constexpr int PathScratchSize = 1024;

// Nothing when it exists already.
void allocatePathScratch();
void freePathScratch();
// The buffer; allocated here when the program entry has not done so.
char* pathScratch();
