#pragma once
// Reference counting shared by the layer's objects: made with a count of 1, deleted by the
// release that brings the count to 0. Objects keep what they depend on alive.

#include <cstdint>

namespace gfx {

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::uint32_t addRef() { return ++refs_; }
    // Answers the count left; the object is gone when it is 0.
    std::uint32_t release()
    {
        const std::uint32_t left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~Object() = default;

private:
    std::uint32_t refs_ = 1;
};

} // namespace gfx
