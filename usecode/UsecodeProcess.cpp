/*
 * Holds the event's items and values for a running behaviour and writes them to and reads them
 * from a save. Both directions call ItemProcess first and then handle the fields in one fixed
 * order, so a change to either must be made in both. Subclasses add their own layer after this
 * one.
 */
#include "usecode/UsecodeProcess.h"

#include "core/SaveFields.h"

using namespace savefields;

UsecodeProcess::UsecodeProcess()
{
    setName("UsecodeProcess");
    setRunMask(usecodeRunMask);
}

UsecodeProcess::UsecodeProcess(const UsecodeArgs& args)
    : item(args.item), other(args.other), arg(args.arg), value(args.value)
{
    addItem(item.get());
    setMapToCurrent();
    setName("UsecodeProcess");
    setRunMask(usecodeRunMask);
}

UsecodeProcess::~UsecodeProcess()
{
    other.release();
    item.release();
}

int UsecodeProcess::save(std::FILE* file)
{
    const bool written = ItemProcess::save(file) == 1 && writeWord(file, layerVersion) && writeWord(file, item.save())
        && writeWord(file, other.save()) && writeInt(file, arg) && writeInt(file, value)
        && writeBytes(file, data, dataSize) && writeInt(file, state);
    return written ? 1 : 0;
}

int UsecodeProcess::load(std::FILE* file)
{
    if (ItemProcess::load(file) != 1)
        return 0;
    std::uint32_t version = 0;
    std::uint32_t itemRow = 0;
    std::uint32_t otherRow = 0;
    std::int32_t loadedArg = 0;
    std::int32_t loadedValue = 0;
    std::uint8_t loadedData[dataSize];
    std::int32_t loadedState = 0;
    // Members are assigned only after the last read has succeeded, so a short or foreign layer
    // leaves them untouched, though the ItemProcess part is loaded by then.
    if (!readWord(file, version) || version != layerVersion || !readWord(file, itemRow) || !readWord(file, otherRow)
        || !readInt(file, loadedArg) || !readInt(file, loadedValue) || !readBytes(file, loadedData, dataSize)
        || !readInt(file, loadedState))
        return 0;
    item.load(itemRow);
    other.load(otherRow);
    arg = loadedArg;
    value = loadedValue;
    std::copy(loadedData, loadedData + dataSize, data);
    state = loadedState;
    return 1;
}
