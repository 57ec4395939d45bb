/*
 * Keeps one script as raw bytes and decodes a command only when asked. Reading and assigning both
 * clear the buffer, fill it and end in finishRead, which alone sets the count that command and
 * findLabel rely on.
 */
#include "usecode/TriggerScript.h"

#include "core/FlexFile.h"

#include <algorithm>

TriggerScript::TriggerScript()
{
    finishRead(0);
}

void TriggerScript::read(FlexFile* archive, int id)
{
    bytes_.fill(0);
    int got = 0;
    if (archive && id > 0 && id < archive->getEntryCount()) {
        // readEntry does not stop at the entry's end: a short script must not run on into the next.
        const std::int32_t size = std::min<std::int32_t>(archive->entrySize(id), byteSize);
        if (size > 0)
            got = std::max(0, archive->readEntry(id, bytes_.data(), size, 0));
    }
    finishRead(got);
}

void TriggerScript::assign(const std::uint8_t* bytes, int count)
{
    bytes_.fill(0);
    count = std::clamp(count, 0, byteSize);
    std::copy(bytes, bytes + count, bytes_.begin());
    finishRead(count);
}

void TriggerScript::finishRead(int bytesRead)
{
    // A trailing partial command is dropped: 20 bytes give 3 commands and the last 2 bytes are
    // ignored.
    const int whole = std::min(bytesRead / commandSize, maxCommands);
    count_ = 0;
    while (count_ < whole && bytes_[static_cast<std::size_t>(count_ * commandSize)] != TriggerCommand::endOpcode)
        ++count_;
}

TriggerCommand TriggerScript::command(int index) const
{
    TriggerCommand c;
    // Stepping past the last command yields an end command instead of an error, so a caller may
    // advance without checking the count.
    if (index < 0 || index >= count_) {
        c.opcode = TriggerCommand::endOpcode;
        return c;
    }
    const std::uint8_t* p = bytes_.data() + index * commandSize;
    c.opcode = p[0];
    c.tagClass = p[1];
    // Low byte first: 0x34, 0x12 gives 0x1234.
    c.targetType = static_cast<std::uint16_t>(p[2] | p[3] << 8);
    c.operand = static_cast<std::uint16_t>(p[4] | p[5] << 8);
    return c;
}

int TriggerScript::findLabel(int label) const
{
    for (int n = 0; n < count_; ++n) {
        const TriggerCommand c = command(n);
        if (c.opcode == TriggerCommand::labelOpcode && c.operand == label)
            return n;
    }
    return -1;
}
