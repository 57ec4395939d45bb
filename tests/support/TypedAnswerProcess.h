#pragma once
// A text entry's process for tests: on its first run the typed words reach the buffer, cut at the
// limit and closed by a zero, and the process ends (as the entry does on Enter).

#include "core/Process.h"

#include <algorithm>
#include <cstring>
#include <string>

class TypedAnswerProcess : public Process {
public:
    TypedAnswerProcess(std::string words, char* buffer, int limit)
        : words_(std::move(words)), buffer_(buffer), limit_(limit)
    {
    }
    void run() override
    {
        const std::size_t n = std::min(words_.size(), static_cast<std::size_t>(limit_));
        std::memcpy(buffer_, words_.data(), n);
        buffer_[n] = 0;
        fail();
    }

private:
    std::string words_;
    char* buffer_;
    int limit_;
};
