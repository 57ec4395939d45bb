#pragma once
// A still book model that shows nothing: textures ignored, every pick a miss, no animation. Tests'
// models derive from it and override what their test watches.

#include "ui/BookModel.h"

class NullBookModel : public BookModel {
public:
    void replaceTexture(int /*number*/, int /*id*/) override {}
    void restoreTexture(int /*id*/) override {}
    bool pick(int /*x*/, int /*y*/, BookPick& /*hit*/) override { return false; }
    bool hasAnimation() const override { return false; }
    void playAnimation(int /*animation*/, float /*speed*/) override {}
    void stopAnimation(int /*animation*/) override {}
    void stepAnimation() override {}
};
