#pragma once

#include <cstdint>

// A growable set of 32-bit integers: each value occurs at most once, and removals do not keep the
// order of the others.
class IntArray {
public:
    IntArray() = default;
    ~IntArray();

    IntArray(const IntArray&) = delete;
    IntArray& operator=(const IntArray&) = delete;

    // Answers 1 and changes nothing when the value is present, else appends it and answers the new
    // count. Grows by growStep values first when count + 1 is at least the capacity.
    int add(std::int32_t value);
    // Position of the value, or -1.
    int indexOf(std::int32_t value) const;
    bool contains(std::int32_t value) const { return indexOf(value) != -1; }
    // Answers -1 when absent; otherwise the last value moves into the freed position, which is
    // answered.
    int remove(std::int32_t value);
    // Keeps the storage.
    void clear() { count = 0; }

    int getCount() const { return count; }
    int getCapacity() const { return capacity; }
    std::int32_t operator[](int index) const { return data[index]; }

private:
    std::int32_t* data = nullptr;   // owned; null while nothing was ever added
    int count = 0;
    int capacity = 0;
    std::int32_t growStep = 256;
};
