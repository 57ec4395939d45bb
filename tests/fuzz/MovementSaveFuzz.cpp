// The movement controller's save record over arbitrary bytes: a load either fails or leaves a
// controller that saves, queues, runs its step search and is destroyed cleanly.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "tests/fuzz/FuzzFile.h"
#include "motion/movement/QOMovementCon.h"
#include "tests/support/NullMovementBody.h"

namespace {

// Loads the input as a controller's record and, if that succeeds, saves it and drives it through
// one command. FlatBody stands in for the item being moved: it is solid, reports the same level
// floor wherever it is asked, and ignores attempts to move it, so results depend on the record and
// not on a world.
class FlatBody : public NullMovementBody {
public:
    bool inFastArea() const override { return true; }
    bool isSolid() const override { return true; }
    Vector3 position() const override { return Vector3(); }
    void cylinder(float& r, float& h) const override
    {
        r = 20.0f;
        h = 100.0f;
    }
    void setCollisionPosition(const Vector3&, bool, bool) override {}
    float findFloor(const Vector3&, float& slope, Vector3& normal, std::uint32_t& flags) override
    {
        slope = 0.0f;
        normal = Vector3(0, 0, 1);
        flags = 0;
        return 0.0f;
    }
    void moveModel(const Vector3&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FuzzFile input(data, size);
    std::FILE* file = input.get();
    if (!file)
        return 0;
    {
        // Declared before the controller, which is given its address, so the body is destroyed
        // last.
        FlatBody body;
        QOMovementCon controller;
        controller.setItem(&body);
        if (controller.load(file) == 1) {
            std::FILE* out = std::tmpfile();
            if (out) {
                controller.save(out);
                std::fclose(out);
            }
            // Queued before startNextCommand() so that a command is requested whatever the record
            // held.
            controller.moveForward(-1, 0);
            controller.startNextCommand();
            controller.selectAnimation(-1);
            controller.execute(0.02f);
        }
    }
    return 0;
}
