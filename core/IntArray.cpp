/*
 * Keeps a set of integers in one owned block, searched from the front, so add, indexOf and remove
 * take time in proportion to the count.
 */
#include "core/IntArray.h"

#include <algorithm>

IntArray::~IntArray()
{
    delete[] data;
}

int IntArray::add(std::int32_t value)
{
    if (contains(value))
        return 1;
    // Grows while one place is still free: the first add allocates 256, and the add at count 255
    // goes to 512.
    if (count + 1 >= capacity) {
        const int grown = capacity + growStep;
        std::int32_t* larger = new std::int32_t[static_cast<std::size_t>(grown)];
        std::copy(data, data + count, larger);
        delete[] data;
        data = larger;
        capacity = grown;
    }
    data[count++] = value;
    return count;
}

int IntArray::indexOf(std::int32_t value) const
{
    for (int i = 0; i < count; ++i) {
        if (data[i] == value)
            return i;
    }
    return -1;
}

int IntArray::remove(std::int32_t value)
{
    const int index = indexOf(value);
    if (index == -1)
        return -1;
    --count;
    // Nothing needs to move when the removed value was the last.
    if (index != count)
        data[index] = data[count];
    return index;
}
