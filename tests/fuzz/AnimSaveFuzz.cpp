// The animation controller's save record over arbitrary bytes: a load either fails or leaves a
// controller that saves, updates and is destroyed cleanly.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/FuzzFile.h"
#include "motion/animation/QOAnimCon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FuzzFile input(data, size);
    std::FILE* file = input.get();
    if (!file)
        return 0;
    {
        QOAnimCon controller;
        if (controller.load(file) == 1) {
            std::FILE* out = std::tmpfile();
            if (out) {
                controller.save(out);
                std::fclose(out);
            }
            controller.update(33);
            controller.stopAnimation(1, 10);
        }
    }
    return 0;
}
