#include "core/window/ControlBindings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/window/BitmapStrips.h"
#include "core/window/Framework.h"
#include "core/window/KRVControlHost.h"
#include "core/window/KRVDialog.h"
#include "platform/win/Controls.h"
#include "platform/win/Window.h"

ControlBinding controlBindings[ControlBindingRows];

namespace {

using win::HWND;

float floatOf(std::intptr_t bits)
{
    const auto raw = static_cast<std::uint32_t>(bits);
    float f;
    std::memcpy(&f, &raw, sizeof f);
    return f;
}

std::intptr_t bitsOf(float f)
{
    std::uint32_t raw;
    std::memcpy(&raw, &f, sizeof raw);
    return static_cast<std::intptr_t>(raw);
}

const char** stringsOf(const ControlBinding& b) { return reinterpret_cast<const char**>(b.first); }
const std::int32_t* idsOf(const ControlBinding& b) { return reinterpret_cast<const std::int32_t*>(b.first); }
std::int32_t countOf(const ControlBinding& b) { return b.second & 0x7FFFFFFF; }
std::int32_t& intOf(const ControlBinding& b) { return *static_cast<std::int32_t*>(b.variable); }

// A row that can be loaded or stored: its variable exists where its type has one, and a bit
// number names a bit of a 32-bit word.
bool usable(const ControlBinding& b)
{
    switch (b.type) {
    case BindImageButton:
    case BindTip:
        return true;
    case BindCheckBit:
    case BindImageToggle:
    case BindImageBit:
        return b.variable && b.first >= 0 && b.first < 32;
    default:
        return b.variable != nullptr;
    }
}

int bindRow(KRVControlHost& host, int id, std::int32_t type, void* variable, std::intptr_t first, std::int32_t second,
            std::uintptr_t images)
{
    unbindControl(host, id);
    const int row = allocBinding(host);
    if (row < 0)
        return -1;
    ControlBinding& b = controlBindings[row];
    b.controlId = id;
    b.type = type;
    b.variable = variable;
    b.first = first;
    b.second = second;
    b.images = images;
    return row;
}

std::uintptr_t packCells(int cell0, int cell1, int strip, int cell2)
{
    return static_cast<std::uintptr_t>((cell0 & 0xFF) | ((cell1 & 0xFF) << 8) | ((strip & 0xFF) << 16) |
                                       (static_cast<std::uint32_t>(cell2 & 0xFF) << 24));
}

std::string itemText(HWND control, bool combo, int index)
{
    const win::LRESULT length = win::sendMessage(control, combo ? win::CB_GETLBTEXTLEN : win::LB_GETTEXTLEN,
                                                 static_cast<win::WPARAM>(index), 0);
    if (length < 0)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    win::sendMessage(control, combo ? win::CB_GETLBTEXT : win::LB_GETTEXT, static_cast<win::WPARAM>(index),
                     reinterpret_cast<win::LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// Copies text into a bound buffer of size bytes, always terminated.
void storeText(char* buffer, int size, const std::string& text)
{
    if (!buffer || size <= 0)
        return;
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

void fillList(HWND control, bool combo, const char** strings, int count)
{
    win::sendMessage(control, combo ? win::CB_RESETCONTENT : win::LB_RESETCONTENT, 0, 0);
    for (int i = 0; strings && i < count; ++i)
        win::sendMessage(control, combo ? win::CB_ADDSTRING : win::LB_ADDSTRING, 0,
                         reinterpret_cast<win::LPARAM>(strings[i] ? strings[i] : ""));
}

int indexOfString(const char** strings, int count, const char* text, bool ignoreCase)
{
    for (int i = 0; strings && text && i < count; ++i) {
        if (!strings[i])
            continue;
        if (ignoreCase ? strcasecmp(strings[i], text) == 0 : std::strcmp(strings[i], text) == 0)
            return i;
    }
    return -1;
}

void setText(HWND control, const char* format, double value, bool isFloat)
{
    char text[64];
    if (isFloat)
        std::snprintf(text, sizeof text, format, value);
    else
        std::snprintf(text, sizeof text, format, static_cast<int>(value));
    win::setWindowText(control, text);
}

// The edit-field number types: read, clamp, write back when corrected.
void applyNumber(HWND control, const ControlBinding& b)
{
    char text[17] = {};
    win::getWindowText(control, text, sizeof text);
    if (b.type == BindFloat) {
        float& value = *static_cast<float*>(b.variable);
        std::sscanf(text, "%f", &value);
        const float lo = floatOf(b.first), hi = floatOf(b.second);
        const float clamped = value < lo ? lo : (value > hi ? hi : value);
        if (clamped != value) {
            value = clamped;
            setText(control, "%f", value, true);
        }
        return;
    }
    std::int32_t& value = intOf(b);
    if (b.type == BindHex) {
        unsigned int read = 0;
        if (std::sscanf(text, "%x", &read) == 1)
            value = static_cast<std::int32_t>(read);
    } else {
        int read = 0;
        if (std::sscanf(text, "%d", &read) == 1)
            value = read;
    }
    const auto lo = static_cast<std::int32_t>(b.first);
    const std::int32_t hi = b.second;
    if (value < lo || value > hi) {
        value = value < lo ? lo : hi;
        setText(control, b.type == BindHex ? "%X" : "%d", value, false);
    }
}

bool containsNoCase(const char* text, const std::string& part)
{
    if (!text)
        return false;
    const std::string t = text;
    auto it = std::search(t.begin(), t.end(), part.begin(), part.end(),
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
    return it != t.end();
}

void filterComboList(HWND control, const ControlBinding& b, const std::string& part)
{
    win::sendMessage(control, win::CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < countOf(b); ++i)
        if (containsNoCase(stringsOf(b)[i], part))
            win::sendMessage(control, win::CB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(stringsOf(b)[i]));
}

void typedFilter(HWND control, ControlBinding& b)
{
    char* buffer = static_cast<char*>(b.variable);
    storeText(buffer, BoundTextSize, win::windowText(control));
    win::DWORD caret = 0;
    win::sendMessage(control, win::CB_GETEDITSEL, reinterpret_cast<win::WPARAM>(&caret), 0);
    if (caret > 127)
        return;
    const std::string prefix = std::string(buffer).substr(0, std::min<std::size_t>(caret, std::strlen(buffer)));
    if (const char* star = std::strchr(buffer, '*')) {
        filterComboList(control, b, std::string(static_cast<const char*>(buffer), star));
        b.second |= static_cast<std::int32_t>(0x80000000u);
        win::setWindowText(control, prefix.c_str());
    } else if (b.second & static_cast<std::int32_t>(0x80000000u)) {
        fillList(control, true, stringsOf(b), countOf(b));
        b.second &= 0x7FFFFFFF;
        win::setWindowText(control, prefix.c_str());
    } else {
        const win::LRESULT found = win::sendMessage(control, win::CB_FINDSTRING, static_cast<win::WPARAM>(-1),
                                                    reinterpret_cast<win::LPARAM>(prefix.c_str()));
        if (found >= 0) {
            const std::string text = itemText(control, true, static_cast<int>(found));
            win::setWindowText(control, text.c_str());
            storeText(buffer, BoundTextSize, text);
        } else {
            win::setWindowText(control, prefix.c_str());
        }
    }
    win::sendMessage(control, win::CB_SETEDITSEL, 0, win::MAKELPARAM(static_cast<int>(prefix.size()), static_cast<int>(prefix.size())));
}

void applyScroll(HWND control, const ControlBinding& b, int code)
{
    const auto lo = static_cast<std::int32_t>(b.first);
    const std::int32_t hi = b.second;
    const int page = std::max(1, (hi - lo + 8) / 16);
    std::int32_t value = intOf(b);
    switch (win::LOWORD(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(code)))) {
    case win::SB_LINEUP: value -= 1; break;
    case win::SB_LINEDOWN: value += 1; break;
    case win::SB_PAGEUP: value -= page; break;
    case win::SB_PAGEDOWN: value += page; break;
    case win::SB_TOP: value = lo; break;
    case win::SB_BOTTOM: value = hi; break;
    case win::SB_THUMBPOSITION:
    case win::SB_THUMBTRACK: value = static_cast<std::int16_t>(win::HIWORD(static_cast<std::uint32_t>(code))); break;
    default: break;
    }
    value = std::clamp(value, lo, std::max(lo, hi));
    win::sendMessage(control, win::SBM_SETPOS, static_cast<win::WPARAM>(value), 1);
    intOf(b) = value;
}

void checkOnly(HWND container, const std::int32_t* ids, int count, int checkedId)
{
    for (int i = 0; ids && i < count; ++i)
        if (HWND button = win::getDlgItem(container, ids[i]))
            win::sendMessage(button, win::BM_SETCHECK, ids[i] == checkedId ? 1 : 0, 0);
}

} // namespace

int allocBinding(KRVControlHost& host)
{
    const int row = controlBindingFreeHead;
    if (row < 0)
        return -1;
    controlBindingFreeHead = controlBindingLinks[row];
    controlBindings[row] = ControlBinding{};
    controlBindingLinks[row] = host.bindings;
    host.bindings = row;
    return row;
}

int countFreeBindings()
{
    int count = 0;
    for (int row = controlBindingFreeHead; row >= 0 && count < ControlBindingRows; row = controlBindingLinks[row])
        ++count;
    return count;
}

void unbindControl(KRVControlHost& host, int id)
{
    std::int32_t* link = &host.bindings;
    while (*link >= 0) {
        const int row = *link;
        if (controlBindings[row].controlId == id) {
            *link = controlBindingLinks[row];
            controlBindings[row] = ControlBinding{};
            controlBindingLinks[row] = controlBindingFreeHead;
            controlBindingFreeHead = row;
        } else {
            link = &controlBindingLinks[row];
        }
    }
}

void releaseBindings(KRVControlHost& host)
{
    while (host.bindings >= 0) {
        const int row = host.bindings;
        host.bindings = controlBindingLinks[row];
        controlBindings[row] = ControlBinding{};
        controlBindingLinks[row] = controlBindingFreeHead;
        controlBindingFreeHead = row;
    }
}

int findBinding(const KRVControlHost& host, int id)
{
    for (int row = host.bindings; row >= 0; row = controlBindingLinks[row])
        if (controlBindings[row].controlId == id)
            return row;
    return -1;
}

void setBindingTip(KRVControlHost& host, int id, const char* text)
{
    const int row = findBinding(host, id);
    if (row >= 0)
        controlBindings[row].tip = text;
}

int bindCheckBit(KRVControlHost& host, int id, std::int32_t* variable, int bit)
{
    return bindRow(host, id, BindCheckBit, variable, bit, 0, 0);
}
int bindInt(KRVControlHost& host, int id, std::int32_t* variable, int minimum, int maximum)
{
    return bindRow(host, id, BindInt, variable, minimum, maximum, 0);
}
int bindHex(KRVControlHost& host, int id, std::int32_t* variable, int minimum, int maximum)
{
    return bindRow(host, id, BindHex, variable, minimum, maximum, 0);
}
int bindFloat(KRVControlHost& host, int id, float* variable, float minimum, float maximum)
{
    return bindRow(host, id, BindFloat, variable, bitsOf(minimum), static_cast<std::int32_t>(bitsOf(maximum)), 0);
}
int bindText(KRVControlHost& host, int id, char* buffer, int length)
{
    return bindRow(host, id, BindText, buffer, length, 0, 0);
}
int bindListIndex(KRVControlHost& host, int id, std::int32_t* variable, const char** strings, int count)
{
    return bindRow(host, id, BindListIndex, variable, reinterpret_cast<std::intptr_t>(strings), count, 0);
}
int bindListText(KRVControlHost& host, int id, char* buffer, const char** strings, int count)
{
    return bindRow(host, id, BindListText, buffer, reinterpret_cast<std::intptr_t>(strings), count, 0);
}
int bindComboIndex(KRVControlHost& host, int id, std::int32_t* variable, const char** strings, int count)
{
    return bindRow(host, id, BindComboIndex, variable, reinterpret_cast<std::intptr_t>(strings), count, 0);
}
int bindComboText(KRVControlHost& host, int id, char* buffer, const char** strings, int count)
{
    return bindRow(host, id, BindComboText, buffer, reinterpret_cast<std::intptr_t>(strings), count, 0);
}
int bindComboFilter(KRVControlHost& host, int id, char* buffer, const char** strings, int count)
{
    count = strings ? std::max(0, count) : 0;
    // Bubble sort by byte values, then drop adjacent duplicates.
    for (int pass = 0; pass + 1 < count; ++pass)
        for (int i = 0; i + 1 < count - pass; ++i)
            if (std::strcmp(strings[i], strings[i + 1]) > 0)
                std::swap(strings[i], strings[i + 1]);
    int kept = count > 0 ? 1 : 0;
    for (int i = 1; i < count; ++i)
        if (std::strcmp(strings[i], strings[kept - 1]) != 0)
            strings[kept++] = strings[i];
    return bindRow(host, id, BindComboFilter, buffer, reinterpret_cast<std::intptr_t>(strings), kept, 0);
}
int bindScroll(KRVControlHost& host, int id, std::int32_t* variable, int minimum, int maximum)
{
    return bindRow(host, id, BindScroll, variable, minimum, maximum, 0);
}
int bindImageButton(KRVControlHost& host, int id, int strip, int cell)
{
    return bindRow(host, id, BindImageButton, nullptr, 0, 0, packCells(cell, 0, strip, 0));
}
int bindImageToggle(KRVControlHost& host, int id, std::int32_t* variable, int bit, int strip, int offCell, int onCell)
{
    return bindRow(host, id, BindImageToggle, variable, bit, 0, packCells(offCell, onCell, strip, 0));
}
int bindImageBit(KRVControlHost& host, int id, std::int32_t* variable, int bit, int strip, int cell)
{
    return bindRow(host, id, BindImageBit, variable, bit, 0, packCells(cell, 0, strip, 0));
}
int bindImageCycle(KRVControlHost& host, int id, std::int32_t* variable, int strip, int cell0, int cell1, int cell2)
{
    return bindRow(host, id, BindImageCycle, variable, 0, 0, packCells(cell0, cell1, strip, cell2));
}
int bindImageStates(KRVControlHost& host, int id, std::int32_t* variable, const std::int32_t* cellTable, int count)
{
    return bindRow(host, id, BindImageStates, variable, count, 0, reinterpret_cast<std::uintptr_t>(cellTable));
}
int bindTip(KRVControlHost& host, int id) { return bindRow(host, id, BindTip, nullptr, 0, 0, 0); }

namespace {

template <typename IdAt>
int bindGroup(KRVControlHost& host, int count, IdAt idAt, std::int32_t type, void* variable, std::intptr_t first,
              std::int32_t second, const std::int32_t* images)
{
    for (int i = 0; i < count; ++i)
        unbindControl(host, idAt(i));
    const int free = countFreeBindings();
    if (free < count)
        return free;
    int row = -1;
    for (int i = 0; i < count; ++i)
        row = bindRow(host, idAt(i), type, variable, first, second,
                      images ? static_cast<std::uintptr_t>(static_cast<std::uint32_t>(images[count + i])) : 0);
    return row;
}

} // namespace

int bindRadioRange(KRVControlHost& host, int firstId, int lastId, std::int32_t* variable)
{
    return bindGroup(host, std::max(0, lastId - firstId + 1), [&](int i) { return firstId + i; }, BindRadioRange,
                     variable, firstId, lastId, nullptr);
}
int bindRadioList(KRVControlHost& host, const std::int32_t* ids, std::int32_t* variable, int count)
{
    return bindGroup(host, ids ? std::max(0, count) : 0, [&](int i) { return ids[i]; }, BindRadioList, variable,
                     reinterpret_cast<std::intptr_t>(ids), count, nullptr);
}
int bindImageGroup(KRVControlHost& host, const std::int32_t* ids, std::int32_t* variable, int count)
{
    return bindGroup(host, ids ? std::max(0, count) : 0, [&](int i) { return ids[i]; }, BindImageGroup, variable,
                     reinterpret_cast<std::intptr_t>(ids), count, ids);
}

void loadControl(HWND container, int initial, int row)
{
    if (row < 0 || row >= ControlBindingRows)
        return;
    const ControlBinding& b = controlBindings[row];
    const HWND control = win::getDlgItem(container, b.controlId);
    if (!control || !usable(b))
        return;
    switch (b.type) {
    case BindCheckBit:
    case BindImageToggle:
        win::sendMessage(control, win::BM_SETCHECK, (intOf(b) >> b.first) & 1, 0);
        break;
    case BindInt:
    case BindHex:
        setText(control, b.type == BindInt ? "%d" : "%X", intOf(b), false);
        break;
    case BindText:
        win::sendMessage(control, win::EM_LIMITTEXT, static_cast<win::WPARAM>(std::max<std::intptr_t>(0, b.first - 1)), 0);
        win::setWindowText(control, static_cast<const char*>(b.variable));
        break;
    case BindRadioRange:
        win::sendMessage(control, win::BM_SETCHECK, b.first + intOf(b) == b.controlId ? 1 : 0, 0);
        break;
    case BindListIndex:
    case BindListText:
    case BindComboIndex:
    case BindComboText: {
        const bool combo = b.type == BindComboIndex || b.type == BindComboText;
        if (!initial)
            break;
        fillList(control, combo, stringsOf(b), countOf(b));
        const win::UINT setSel = combo ? win::CB_SETCURSEL : win::LB_SETCURSEL;
        if (b.type == BindListIndex || b.type == BindComboIndex) {
            win::sendMessage(control, setSel, static_cast<win::WPARAM>(intOf(b)), 0);
        } else {
            const char* buffer = static_cast<const char*>(b.variable);
            const int index = indexOfString(stringsOf(b), countOf(b), buffer, false);
            if (index >= 0 || b.type == BindListText)
                win::sendMessage(control, setSel, static_cast<win::WPARAM>(std::max(index, 0)), 0);
            else if (buffer[0])
                win::setWindowText(control, buffer);
            else
                win::sendMessage(control, setSel, 0, 0);
        }
        break;
    }
    case BindRadioList:
        win::sendMessage(control, win::BM_SETCHECK,
                         intOf(b) >= 0 && intOf(b) < countOf(b) && idsOf(b)[intOf(b)] == b.controlId ? 1 : 0, 0);
        break;
    case BindScroll:
        if (initial)
            win::sendMessage(control, win::SBM_SETRANGE, static_cast<win::WPARAM>(b.first), b.second);
        win::sendMessage(control, win::SBM_SETPOS, static_cast<win::WPARAM>(intOf(b)), 1);
        break;
    case BindFloat:
        setText(control, "%f", *static_cast<float*>(b.variable), true);
        break;
    case BindImageBit:
    case BindImageCycle:
    case BindImageStates:
        win::invalidateWindow(control);
        break;
    case BindComboFilter: {
        if (initial)
            fillList(control, true, stringsOf(b), countOf(b));
        const int index = indexOfString(stringsOf(b), countOf(b), static_cast<const char*>(b.variable), true);
        if (index >= 0)
            win::sendMessage(control, win::CB_SETCURSEL, static_cast<win::WPARAM>(index), 0);
        break;
    }
    default:
        break;
    }
}

void loadAllControls(HWND container, int initial, int chain)
{
    for (int row = chain; row >= 0; row = controlBindingLinks[row])
        loadControl(container, initial, row);
}

void applyControlEvent(HWND control, int row, int code, HWND container, int inDialog)
{
    if (row < 0 || row >= ControlBindingRows || !control)
        return;
    ControlBinding& b = controlBindings[row];
    if (!usable(b))
        return;
    const auto notify = static_cast<win::WORD>(code);
    switch (b.type) {
    case BindCheckBit:
        if (win::sendMessage(control, win::BM_GETCHECK, 0, 0))
            intOf(b) |= 1 << b.first;
        else
            intOf(b) &= ~(1 << b.first);
        break;
    case BindInt:
    case BindHex:
    case BindFloat:
        if (notify == win::EN_KILLFOCUS)
            applyNumber(control, b);
        break;
    case BindText:
        if (notify == win::EN_KILLFOCUS)
            win::getWindowText(control, static_cast<char*>(b.variable), static_cast<int>(b.first));
        break;
    case BindRadioRange:
        intOf(b) = b.controlId - static_cast<std::int32_t>(b.first);
        for (int id = static_cast<int>(b.first); id <= b.second; ++id)
            if (HWND button = win::getDlgItem(container, id))
                win::sendMessage(button, win::BM_SETCHECK, id == b.controlId ? 1 : 0, 0);
        break;
    case BindListIndex:
    case BindComboIndex:
        if (notify == win::LBN_SELCHANGE)
            intOf(b) = static_cast<std::int32_t>(
                win::sendMessage(control, b.type == BindListIndex ? win::LB_GETCURSEL : win::CB_GETCURSEL, 0, 0));
        break;
    case BindListText:
    case BindComboText: {
        const bool combo = b.type == BindComboText;
        if (notify == win::LBN_SELCHANGE) {
            const int index = static_cast<int>(win::sendMessage(control, combo ? win::CB_GETCURSEL : win::LB_GETCURSEL, 0, 0));
            storeText(static_cast<char*>(b.variable), BoundTextSize, itemText(control, combo, index));
        } else if (combo && notify == win::CBN_EDITCHANGE) {
            storeText(static_cast<char*>(b.variable), BoundTextSize, win::windowText(control));
        }
        break;
    }
    case BindRadioList: {
        const std::int32_t* ids = idsOf(b);
        const int position = static_cast<int>(std::find(ids, ids + countOf(b), b.controlId) - ids);
        intOf(b) = position < countOf(b) ? position : -1;
        checkOnly(container, ids, countOf(b), b.controlId);
        break;
    }
    case BindScroll:
        applyScroll(control, b, code);
        break;
    case BindImageToggle:
    case BindImageBit:
        intOf(b) ^= 1 << b.first;
        win::invalidateWindow(control);
        break;
    case BindImageGroup: {
        const std::int32_t* ids = idsOf(b);
        const int position = static_cast<int>(std::find(ids, ids + countOf(b), b.controlId) - ids);
        intOf(b) = position < countOf(b) ? position : -1;
        for (int i = 0; i < countOf(b); ++i)
            if (HWND button = win::getDlgItem(container, ids[i]))
                win::invalidateWindow(button);
        break;
    }
    case BindComboFilter:
        if (notify == win::CBN_SELCHANGE || notify == win::CBN_DBLCLK) {
            const int index = static_cast<int>(win::sendMessage(control, win::CB_GETCURSEL, 0, 0));
            storeText(static_cast<char*>(b.variable), BoundTextSize, itemText(control, true, index));
            if (notify == win::CBN_DBLCLK && inDialog)
                KRVDialog::endDialog(container, 1, 1);
        } else if (notify == win::CBN_EDITCHANGE) {
            typedFilter(control, b);
        }
        break;
    case BindImageCycle:
        intOf(b) = intOf(b) >= 2 ? 0 : intOf(b) + 1;
        win::invalidateWindow(control);
        break;
    case BindImageStates:
        intOf(b) = intOf(b) + 1 >= b.first ? 0 : intOf(b) + 1;
        win::invalidateWindow(control);
        break;
    default:
        break;
    }
}

void applyChainEvent(int chain, int id, HWND control, int code, HWND container, int inDialog)
{
    for (int row = chain; row >= 0;) {
        const int next = controlBindingLinks[row];
        if (controlBindings[row].controlId == id)
            applyControlEvent(control, row, code, container, inDialog);
        row = next;
    }
}

bool boundButtonLook(int row, const win::DRAWITEMSTRUCT* drawItem, BoundButtonLook* look)
{
    if (row < 0 || row >= ControlBindingRows || !look)
        return false;
    const ControlBinding& b = controlBindings[row];
    if (!usable(b))
        return false;
    const bool selected = drawItem && (drawItem->itemState & win::ODS_SELECTED);
    const auto cells = static_cast<std::uint32_t>(b.images);
    const int strip = static_cast<int>((cells >> 16) & 0xFF);
    switch (b.type) {
    case BindImageButton:
        *look = {strip, static_cast<int>(cells & 0xFF), selected};
        return true;
    case BindImageToggle:
        *look = {strip, static_cast<int>(((intOf(b) >> b.first) & 1) ? (cells >> 8) & 0xFF : cells & 0xFF), selected};
        return true;
    case BindImageGroup: {
        const std::int32_t* ids = idsOf(b);
        const int position = static_cast<int>(std::find(ids, ids + countOf(b), b.controlId) - ids);
        *look = {strip, static_cast<int>(cells & 0xFF), intOf(b) == position};
        return true;
    }
    case BindImageBit:
        *look = {strip, static_cast<int>(cells & 0xFF), ((intOf(b) >> b.first) & 1) != 0};
        return true;
    case BindImageCycle: {
        const int state = intOf(b);
        const std::uint32_t cell = state == 1 ? (cells >> 8) : state == 2 ? (cells >> 24) : cells;
        *look = {strip, static_cast<int>(cell & 0xFF), selected};
        return true;
    }
    case BindImageStates: {
        const auto* table = reinterpret_cast<const std::int32_t*>(b.images);
        const int state = intOf(b);
        if (!table || state < 0 || state >= b.first)
            return false;
        *look = {table[2 * state], table[2 * state + 1], selected};
        return true;
    }
    default:
        return false;
    }
}

int drawBoundButton(int chain, int controlId, const win::DRAWITEMSTRUCT* drawItem)
{
    for (int row = chain; row >= 0; row = controlBindingLinks[row]) {
        if (controlBindings[row].controlId != controlId)
            continue;
        BoundButtonLook look;
        if (boundButtonLook(row, drawItem, &look) && drawItem)
            paintBoundButton(*drawItem, look);
        return 1;
    }
    return 0;
}
