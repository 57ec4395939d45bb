/*
 * Looks up and edits the placement corrections for equipped models. Every lookup and setter goes
 * through findRow, which hands out a pointer into one table shared by the whole program, so a
 * value written by a setter is what later getAttachAdjust calls return and what dumpAttachTable
 * writes. Angles stay in degrees in the table and become a quaternion only on reading.
 */
#include "npc/AttachAdjustTable.h"

#include <array>
#include <cstdio>

#include "core/Quaternion.h"
#include "core/Vector3.h"

namespace {

struct AttachRow {
    int type;
    int slot;
    std::array<float, 3> location;
    std::array<float, 3> scale;
    std::array<float, 3> degrees;
};

constexpr float DegreesToRadians = 3.14159265358979f / 180.0f;

// Not const, because the setters write into it. The size is part of the type: a row beyond 23
// fails to compile, and a removed one leaves a zero-filled row at the end unless the count is
// lowered too.
std::array<AttachRow, 23> rows = {{
    {2640, 3, {3, -2, 13}, {1, 1, 1}, {0, 0, 91}},
    {4565, 3, {3, -2, 13}, {1, 1, 1}, {0, 0, 91}},
    {2638, 3, {3, -2, 13}, {1, 1, 1}, {0, 0, 91}},
    {4829, 3, {3, -1, -10}, {1, 1, 1}, {4, 0, 0}},
    {4830, 3, {3, -1, -5}, {1, 1, 1}, {4, 0, 0}},
    {3463, 3, {3, -2, -18}, {1, 1, 1}, {0, 0, 27}},
    {3692, 3, {3, -1, 0}, {1, 1, 1}, {4, 0, 0}},
    {4832, 3, {3, -1, 0}, {1, 1, 1}, {4, 0, 0}},
    {4835, 3, {3, -1, 0}, {1, 1, 1}, {4, 0, 0}},
    {5614, 3, {3, -1, 0}, {1, 1, 1}, {4, 0, 0}},
    {5676, 3, {3, -1, -5}, {1, 1, 1}, {4, 0, 0}},
    {5683, 3, {3, -1, -5}, {1, 1, 1}, {4, 0, 0}},
    {5389, 3, {3, -4, 0}, {1, 1, 1}, {8, 0, 0}},
    {4812, 3, {3, -2, 13}, {1, 1, 1}, {0, 0, 91}},
    {4721, 3, {3, -2, 13}, {1, 1, 1}, {0, 0, 91}},
    {4814, 3, {3, -2, -18}, {1, 1, 1}, {0, 0, 27}},
    {1386, 1, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}},
    {893, 1, {0, -10, 0}, {1, 1, 1}, {0, 0, 135}},
    {1298, 1, {0, -40, 0}, {1, 1, 1}, {180, 0, 0}},
    {607, 1, {2, 0, -75}, {1, 1, 1.5f}, {0, 0, 0}},
    {610, 1, {0, 0, 80}, {1, 1, 1.5f}, {0, 180, 0}},
    {5630, 1, {0, 0, 80}, {1, 1, 1.5f}, {0, 180, 180}},
    {4940, 1, {0, 0, 25}, {1, 1, 1}, {0, 0, 0}},
}};

AttachRow* findRow(int type, int slot)
{
    // Only the low 16 bits of the type are compared, so 68176 (65536 + 2640) finds the row of
    // 2640.
    for (AttachRow& row : rows)
        if (row.type == static_cast<int>(static_cast<std::uint16_t>(type)) && row.slot == slot)
            return &row;
    return nullptr;
}

Vector3 toVector(const std::array<float, 3>& v)
{
    return Vector3(v[0], v[1], v[2]);
}

} // namespace

bool getAttachAdjust(int type, int slot, Vector3& location, Vector3& scale, Quaternion& orientation)
{
    const AttachRow* row = findRow(type, slot);
    if (!row)
        return false;
    location = toVector(row->location);
    scale = toVector(row->scale);
    // An angle of 91 degrees goes in as about 1.588 radians.
    orientation = Quaternion::fromEuler(row->degrees[0] * DegreesToRadians, row->degrees[1] * DegreesToRadians,
                                        row->degrees[2] * DegreesToRadians);
    return true;
}

void setAttachLocation(int type, int slot, float x, float y, float z)
{
    if (AttachRow* row = findRow(type, slot))
        row->location = {x, y, z};
}

void setAttachScale(int type, int slot, float x, float y, float z)
{
    if (AttachRow* row = findRow(type, slot))
        row->scale = {x, y, z};
}

void setAttachOrientation(int type, int slot, float x, float y, float z)
{
    if (AttachRow* row = findRow(type, slot))
        row->degrees = {x, y, z};
}

bool dumpAttachTable(const char* fileName)
{
    std::FILE* file = fileName ? std::fopen(fileName, "w") : nullptr;
    if (!file)
        return false;
    for (const AttachRow& r : rows)
        std::fprintf(file, "Type(%d)  Slot(%d)  Location(%f, %f, %f)  Scale(%f, %f, %f)  Orientation(%f, %f, %f)\n",
                     r.type, r.slot, r.location[0], r.location[1], r.location[2], r.scale[0], r.scale[1], r.scale[2],
                     r.degrees[0], r.degrees[1], r.degrees[2]);
    // Buffered text may reach the disk only on closing, so the result of fclose decides success.
    return std::fclose(file) == 0;
}
