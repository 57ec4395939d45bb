#pragma once
// The record check the spell-class tests share: the spell saved, loaded into a blank of its class
// (the whole record read, the same length written back), then its class's version word (classBytes
// from the end) patched to 2, which the load must refuse.

#include "core/ProcessTable.h"
#include "magic/Spell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

inline void checkSpellRecord(Spell& spell, const std::function<Spell*()>& makeBlank, long classBytes,
                             const std::function<void(const Spell&)>& checkLoaded = {})
{
    using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
    auto blank = [&] {
        setProcessRegistrationEnabled(false);
        std::unique_ptr<Spell> made(makeBlank());
        setProcessRegistrationEnabled(true);
        return made;
    };
    File file(std::tmpfile(), std::fclose);
    ASSERT_EQ(spell.save(file.get()), 1);
    const long size = std::ftell(file.get());
    std::rewind(file.get());
    auto loaded = blank();
    ASSERT_EQ(loaded->load(file.get()), 1);
    EXPECT_EQ(std::ftell(file.get()), size);
    EXPECT_EQ(loaded->getProcType(), spell.getProcType());
    EXPECT_EQ(loaded->getStage(), spell.getStage());
    EXPECT_EQ(loaded->getResult(), spell.getResult());
    if (checkLoaded)
        checkLoaded(*loaded);
    File again(std::tmpfile(), std::fclose);
    ASSERT_EQ(loaded->save(again.get()), 1);
    EXPECT_EQ(std::ftell(again.get()), size) << "written back the same length";

    std::fseek(file.get(), size - classBytes, SEEK_SET);
    const std::uint8_t two = 2;
    std::fwrite(&two, 1, 1, file.get());
    std::rewind(file.get());
    EXPECT_EQ(blank()->load(file.get()), 0);
}
