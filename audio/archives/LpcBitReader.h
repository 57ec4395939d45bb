#pragma once
// Reads fields least significant bit first from a bounded byte range. Reading past the end
// answers 0 and marks the reader exhausted.

#include <cstdint>

class LpcBitReader {
public:
    LpcBitReader() = default;
    LpcBitReader(const std::uint8_t* begin, const std::uint8_t* end) : next_(begin), end_(end) {}

    // n from 1 to 24.
    std::uint32_t read(int n)
    {
        while (count_ < n) {
            if (next_ >= end_) {
                exhausted_ = true;
                return 0;
            }
            bits_ |= static_cast<std::uint32_t>(*next_++) << count_;
            count_ += 8;
        }
        const std::uint32_t value = bits_ & ((1u << n) - 1u);
        bits_ >>= n;
        count_ -= n;
        return value;
    }
    bool exhausted() const { return exhausted_; }

private:
    const std::uint8_t* next_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    std::uint32_t bits_ = 0;
    int count_ = 0;
    bool exhausted_ = false;
};
