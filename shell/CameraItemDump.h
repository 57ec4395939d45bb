#pragma once
// The debug command "log_camera_items": what the world view's camera draw list holds, written to
// camitems.txt in the data folder.

#include <cstdio>
#include <vector>

struct CameraItemRecord {
    int type = 0;  // plus 0x8000 for an entry that is not drawn
    int x = 0;
    int y = 0;
    int z = 0;
};

// Sorts the records by type (stable) and writes the report: the three counts, one line per
// record marked "!!!!!!!" when an earlier record of the same type stands at the same place, and a
// banner before the first record that is not drawn.
void writeCameraItemReport(std::FILE* file, std::vector<CameraItemRecord> records, int terrainCount);

// The command's handler: the report of the game object's world view.
int dumpCameraItems(const void* event);
