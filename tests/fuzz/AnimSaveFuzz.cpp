// The animation controller's save record over arbitrary bytes: a load either fails or leaves a
// controller that saves, updates and is destroyed cleanly.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/ProcessTable.h"
#include "motion/QOAnimCon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool prepared = [] {
        initProcessTable();
        setProcessRegistrationEnabled(false);
        return true;
    }();
    (void)prepared;
    std::FILE* file = std::tmpfile();
    if (!file)
        return 0;
    if (size > 0 && std::fwrite(data, 1, size, file) != size) {
        std::fclose(file);
        return 0;
    }
    std::rewind(file);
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
    std::fclose(file);
    return 0;
}
