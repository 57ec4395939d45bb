#pragma once
// The world-effect factory's parameter block: the places of an effect and its twelve parameter
// words (-1.0 for a word not given; a word that is not a finite number counts as not given).

#include "core/Vector3.h"
#include "world/ItemHandle.h"

#include <array>

struct WorldEffectParameters {
    static constexpr float NotGiven = -1.0f;

    ItemHandle source;
    Vector3 sourcePoint;
    ItemHandle target;
    Vector3 targetPoint;
    std::array<float, 12> p{};

    WorldEffectParameters() { p.fill(NotGiven); }
    // p1 .. p12 by their numbers.
    float operator[](int n) const { return p[static_cast<std::size_t>(n - 1)]; }
    // Copies the words, with non-finite ones read as not given; null gives none.
    void setWords(const float* words);
};
