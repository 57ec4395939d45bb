#pragma once
// A flat book model for page tests: every pick answers the hit it is given (a texture below 0
// misses).

#include "tests/support/NullBookModel.h"

struct PickModel : NullBookModel {
    explicit PickModel(const BookPick* given) : given(given) {}
    bool pick(int, int, BookPick& hit) override
    {
        hit = *given;
        return hit.texture >= 0;
    }
    const BookPick* given;
};
