#pragma once
// A chest process that only a saved game brings back: it does nothing and carries its record.
//
// Saved layer, after the UsecodeProcess record: u32 version 1, five i32, two vectors of three
// f32, four reserved u32 0.

#include "core/Vector3.h"
#include "usecode/UsecodeProcess.h"

#include <array>

class AnimateChestOfFourProcess : public UsecodeProcess {
public:
    static constexpr int type = 59;
    static constexpr std::uint32_t ownVersion = 1;

    AnimateChestOfFourProcess();

    void run() override {}
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    const std::array<std::int32_t, 5>& words() const { return words_; }

private:
    std::array<std::int32_t, 5> words_{};
    Vector3 first_;
    Vector3 second_;
};
