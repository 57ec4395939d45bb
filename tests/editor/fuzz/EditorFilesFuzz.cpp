// The editor's settings and key-map files over arbitrary bytes: loading, normalising, lookups and
// rewrites stay in bounds, a rewritten key answers the value just written, and a save loads back
// into the same lines.

#include "editor/CKeymapFile.h"
#include "editor/COptionsFile.h"
#include "editor/NormalizeKeymapFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    COptionsFile options;
    options.LoadBytes(bytes, "fuzz.ini");
    for (int slot : std::initializer_list<int>{COptionsFile::Video, COptionsFile::Lighting, COptionsFile::Sound, -1}) {
        options.GetValue("SkipFrames", slot, CIniFile::Real);
        options.GetString("SkipFrames", slot);
        options.SetInteger("SkipFrames", slot, 7);
        if (options.GetInteger("SkipFrames", slot) != 7)
            std::abort();
    }
    options.SetString("MoviePath", COptionsFile::Game, "");
    if (options.HasKey("MoviePath"))
        std::abort();
    COptionsFile reread;
    reread.LoadBytes(options.Bytes(), "again.ini");
    if (reread.Lines() != options.Lines())
        std::abort();

    CKeymapFile keymap;
    keymap.LoadBytes(NormalizeKeymapText(bytes), "fuzz.kmp");
    keymap.SetString("jump", 0, "ctrl+space");
    if (keymap.GetString("jump", 0) != "ctrl+space")
        std::abort();
    keymap.SetString("jump", 0, "");
    if (keymap.HasKey("jump"))
        std::abort();
    // Normalising is idempotent.
    const std::string once = NormalizeKeymapText(bytes);
    if (NormalizeKeymapText(once) != once)
        std::abort();
    return 0;
}
