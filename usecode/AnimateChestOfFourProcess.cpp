/*
 * Stores and restores the record of a process whose run is empty, so its words and vectors pass
 * from one save to the next unchanged. Both directions handle the base record first and must keep
 * the same field order.
 */
#include "usecode/AnimateChestOfFourProcess.h"

#include "core/SaveFields.h"

using namespace savefields;

namespace animatechestoffourprocess {
constexpr int reservedWords = 4;
}

AnimateChestOfFourProcess::AnimateChestOfFourProcess()
{
    setName("AnimateChestOfFourProcess");
    procType = type;
}

int AnimateChestOfFourProcess::save(std::FILE* file)
{
    bool written = UsecodeProcess::save(file) == 1 && writeWord(file, ownVersion);
    for (std::int32_t word : words_)
        written = written && writeInt(file, word);
    written = written && writeVector(file, first_) && writeVector(file, second_)
              && writeReservedWords(file, animatechestoffourprocess::reservedWords);
    return written ? 1 : 0;
}

int AnimateChestOfFourProcess::load(std::FILE* file)
{
    if (UsecodeProcess::load(file) != 1)
        return 0;
    std::uint32_t version = 0;
    std::array<std::int32_t, 5> words{};
    Vector3 first;
    Vector3 second;
    if (!readWord(file, version) || version != ownVersion)
        return 0;
    for (std::int32_t& word : words)
        if (!readInt(file, word))
            return 0;
    if (!readVector(file, first) || !readVector(file, second) || !skipReservedWords(file, animatechestoffourprocess::reservedWords))
        return 0;
    // The members change here, after the last read has succeeded, so a short record or another
    // version leaves this layer's fields as they were.
    words_ = words;
    first_ = first;
    second_ = second;
    return 1;
}
