#pragma once
// A flat book model for page tests: every pick answers the hit it is given (a texture below 0
// misses).

#include "ui/BookModel.h"

struct PickModel : BookModel {
    explicit PickModel(const BookPick* given) : given(given) {}
    void replaceTexture(int, int) override {}
    void restoreTexture(int) override {}
    bool pick(int, int, BookPick& hit) override
    {
        hit = *given;
        return hit.texture >= 0;
    }
    const BookPick* given;
};
