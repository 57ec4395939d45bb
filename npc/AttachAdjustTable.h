#pragma once
// How an equipped model sits on its hard point: 23 rows of item type and slot with a location
// (world units along the node's axes), a scale and an orientation (degrees about x, y and z). Rows
// are matched by type and slot; the first matching row wins.

class Quaternion;
class Vector3;

// The row of (type, slot): location, scale and the orientation built from its angles in radians
// (x, y, z order). False, the outputs untouched, when there is none.
bool getAttachAdjust(int type, int slot, Vector3& location, Vector3& scale, Quaternion& orientation);
// Overwrite one triple of the row of (type, slot); nothing without a row.
void setAttachLocation(int type, int slot, float x, float y, float z);
void setAttachScale(int type, int slot, float x, float y, float z);
void setAttachOrientation(int type, int slot, float x, float y, float z);
// Writes one text line per row to the file; false when it cannot be written.
bool dumpAttachTable(const char* fileName);
