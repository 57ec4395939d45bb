/*
 * Holds a settings file as a list of lines and answers each read or write by searching that list.
 * Loading splits the bytes and indexes the section headers; a lookup turns a slot into a range of
 * lines through that index, which is rebuilt after every insertion or removal because line numbers
 * shift. MatchLine decides whether a line belongs to a key, and its result also tells the getters
 * where to cut. Writes change only memory and set modified_ until Save succeeds.
 */
#include "editor/CIniFile.h"

#include "editor/FileBytes.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#ifdef TUNEDECK_TRACE
#include <fstream>
#endif

namespace {

// Only the very first character counts, here and in IsHeader: an indented ';' or '[' leaves an
// ordinary line.
bool IsComment(std::string_view line) { return !line.empty() && line.front() == ';'; }
bool IsHeader(std::string_view line) { return !line.empty() && line.front() == '['; }

// atoi on 64 bits: leading blanks, an optional sign, digits up to the first other character;
// saturates instead of overflowing; 0 without digits.
long long ParseInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    unsigned long long value = 0;
    bool overflow = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        unsigned digit = static_cast<unsigned>(text[i] - '0');
        // Tests before multiplying, so the unsigned value cannot wrap. With value
        // 1844674407370955161 a digit 5 still fits and gives exactly ULLONG_MAX, while a digit 6
        // sets overflow.
        if (value > (ULLONG_MAX - digit) / 10)
            overflow = true;
        else
            value = value * 10 + digit;
    }
    // The negative range reaches one further than the positive one, hence the + 1. Subtracting
    // from 0 in unsigned arithmetic and then converting also yields LLONG_MIN without a signed
    // overflow.
    if (negative)
        return overflow || value > static_cast<unsigned long long>(LLONG_MAX) + 1 ? LLONG_MIN
                                                                                 : static_cast<long long>(0 - value);
    return overflow || value > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(value);
}

double ParseReal(std::string_view text)
{
    // strtod needs a terminating zero, which a string_view does not promise. Text without a number
    // gives 0.
    std::string copy(text);
    return std::strtod(copy.c_str(), nullptr);
}

// Cuts toward zero, so 2.9 becomes 2 and -2.9 becomes -2. NaN and values beyond the range are
// handled first because converting them is undefined behaviour; the limit is 2 to the power 63, as
// a double cannot hold LLONG_MAX exactly.
long long TruncateToInteger(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9.2233720368547758e18)
        return LLONG_MAX;
    if (value <= -9.2233720368547758e18)
        return LLONG_MIN;
    return static_cast<long long>(value);
}

#ifdef TUNEDECK_TRACE
// Build-time trace of loads: one numbered file per load; a trace that cannot be written is skipped.
void TraceLoad(const std::string& path, const std::vector<std::string>& lines)
{
    static int loadCount = 0;
    ++loadCount;
    std::ofstream trace("CIniFile_Debug_" + std::to_string(loadCount) + ".txt", std::ios::binary);
    if (!trace)
        return;
    trace << "Chargement du fichier... OK\r\n" << path << "\r\n";
    for (const std::string& line : lines)
        trace << line << "\r\n";
    if (!lines.empty())
        trace << "->" << lines.back() << "\r\n";
    trace << "File seems to be loaded correctly\r\n";
}
#endif

} // namespace

CIniFile::CIniFile(bool keymapMode, bool spaced) : keymapMode_(keymapMode), spaced_(spaced)
{
    // The member starts as zeros, and 0 would mean a header on the first line; -1 means no header.
    sections_.fill(-1);
}

CIniFile::~CIniFile() = default;

bool CIniFile::Load(const std::string& path)
{
    std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes)
        return false;
    LoadBytes(*bytes, path);
    return true;
}

void CIniFile::LoadBytes(std::string_view bytes, const std::string& path)
{
    lines_.clear();
    for (std::string_view line : SplitSettingsLines(bytes))
        lines_.emplace_back(line);
    IndexSections();
    fileName_ = path;
    loaded_ = true;
    modified_ = false;
#ifdef TUNEDECK_TRACE
    TraceLoad(path, lines_);
#endif
}

std::string CIniFile::Bytes() const
{
    std::string out;
    for (const std::string& line : lines_) {
        out += line;
        out += "\r\n";
    }
    return out;
}

bool CIniFile::Save(const std::string& path)
{
    if (!WriteFileBytes(path, Bytes()))
        return false;
    // Reached only after a successful write, so a failed save keeps the old name and still counts
    // as modified.
    fileName_ = path;
    modified_ = false;
    return true;
}

void CIniFile::IndexSections()
{
    sections_.fill(-1);
    const std::vector<std::string_view>& headers = SectionHeaders();
    for (size_t i = 0; i < lines_.size(); ++i) {
        // Header k goes to element 2k, so the 20 elements hold at most ten headers and the odd
        // slots stay -1. Only the start of a line is compared, so text after the header does no
        // harm.
        for (size_t k = 0; k < headers.size() && 2 * k < sections_.size(); ++k) {
            // The first header of a name holds the section; a later copy is another section's text.
            if (sections_[2 * k] < 0 && std::string_view(lines_[i]).starts_with(headers[k]))
                sections_[2 * k] = static_cast<int>(i);
        }
    }
}

int CIniFile::SectionLine(int sectionSlot) const
{
    if (sectionSlot < 0 || sectionSlot >= static_cast<int>(sections_.size()))
        return -1;
    return sections_[static_cast<size_t>(sectionSlot)];
}

// In settings mode '=' must follow the key directly: "Language" matches "Language=En" and gives 8,
// but does not match "Language2=En". In key-map mode the command ends the line: for "forward" in
// "w = forward", 11 characters long, '=' is expected at index 11 - 7 - 2 = 2 and the result is 11
// - 7 - 3 = 1, the length of "w". A line with no keys text gives 0 and so counts as no match.
size_t CIniFile::MatchLine(std::string_view key, std::string_view line) const
{
    if (key.empty() || line.size() < key.size() || IsComment(line))
        return 0;
    if (!keymapMode_) {
        if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == '=')
            return key.size();
        return 0;
    }
    if (!line.ends_with(key) || line.size() < key.size() + 3)
        return 0;
    if (line[line.size() - key.size() - 2] != '=')
        return 0;
    return line.size() - key.size() - 3;
}

// A negative slot stands for the whole file, and a missing header gives nullopt. The range starts
// after the header and excludes its end, so it is empty when another header follows at once.
std::optional<CIniFile::Range> CIniFile::SectionRange(int sectionSlot) const
{
    if (sectionSlot < 0)
        return Range{0, lines_.size()};
    int header = SectionLine(sectionSlot);
    if (header < 0)
        return std::nullopt;
    size_t end = static_cast<size_t>(header) + 1;
    while (end < lines_.size() && !IsHeader(lines_[end]))
        ++end;
    return Range{static_cast<size_t>(header) + 1, end};
}

std::optional<size_t> CIniFile::FindIn(std::string_view key, Range range) const
{
    for (size_t i = range.begin; i < range.end; ++i)
        if (MatchLine(key, lines_[i]) > 0)
            return i;
    return std::nullopt;
}

// The first matching line wins. In settings mode a key that stands only in another section is not
// found, so a write adds a line to the named section.
std::optional<size_t> CIniFile::FindLine(std::string_view key, int sectionSlot) const
{
    std::optional<Range> range = SectionRange(sectionSlot);
    if (range) {
        if (std::optional<size_t> line = FindIn(key, *range))
            return line;
    }
    // The game binds a command by its name in whatever section it stands.
    if (keymapMode_)
        return FindIn(key, Range{0, lines_.size()});
    return std::nullopt;
}

std::optional<long long> CIniFile::GetInteger(std::string_view key, int sectionSlot) const
{
    std::optional<size_t> line = FindLine(key, sectionSlot);
    if (!line)
        return std::nullopt;
    // The + 1 steps over '=': "SpeedFactor=3" matches with 11 and parsing starts at index 12.
    return ParseInteger(std::string_view(lines_[*line]).substr(MatchLine(key, lines_[*line]) + 1));
}

std::optional<double> CIniFile::GetReal(std::string_view key, int sectionSlot) const
{
    std::optional<size_t> line = FindLine(key, sectionSlot);
    if (!line)
        return std::nullopt;
    return ParseReal(std::string_view(lines_[*line]).substr(MatchLine(key, lines_[*line]) + 1));
}

// A missing key and a stored -1 look alike here; GetInteger and GetReal tell them apart. Integers
// beyond 2 to the power 53 may lose digits in the double.
double CIniFile::GetValue(std::string_view key, int sectionSlot, Kind kind) const
{
    if (kind == Integer)
        return static_cast<double>(GetInteger(key, sectionSlot).value_or(-1));
    return GetReal(key, sectionSlot).value_or(-1.0);
}

std::optional<std::string> CIniFile::GetString(std::string_view key, int sectionSlot) const
{
    std::optional<size_t> line = FindLine(key, sectionSlot);
    if (!line)
        return std::nullopt;
    const std::string& text = lines_[*line];
    size_t length = MatchLine(key, text);
    if (keymapMode_)
        return text.substr(0, length);
    return text.substr(length + 1);
}

bool CIniFile::HasKey(std::string_view key) const { return FindIn(key, Range{0, lines_.size()}).has_value(); }

// Must produce what MatchLine recognises, or the next write would add a second line instead of
// replacing this one. Key-map mode puts the value first, as in "w = forward".
std::string CIniFile::FormatLine(std::string_view key, std::string_view value) const
{
    std::string line;
    if (keymapMode_) {
        line.append(value);
        line += spaced_ ? " = " : "=";
        line.append(key);
    } else {
        line.append(key);
        line += spaced_ ? " = " : "=";
        line.append(value);
    }
    return line;
}

CIniFile::Result CIniFile::SetValue(std::string_view key, int sectionSlot, double value, Kind kind)
{
    if (kind == Integer)
        return SetInteger(key, sectionSlot, TruncateToInteger(value));
    // The longest finite double needs 309 digits, a sign, a point and six decimals, 317 characters
    // in all, so it fits. A value of 2.5 is written as "2.500000".
    char text[400];
    std::snprintf(text, sizeof text, "%f", value);
    return WriteLine(key, sectionSlot, FormatLine(key, text));
}

CIniFile::Result CIniFile::SetInteger(std::string_view key, int sectionSlot, long long value)
{
    return WriteLine(key, sectionSlot, FormatLine(key, std::to_string(value)));
}

bool CIniFile::IsStorableText(std::string_view text) const
{
    if (text.find_first_of("\r\n") != std::string_view::npos || text.find('\0') != std::string_view::npos)
        return false;
    // In key-map mode the text begins the line, so a leading ';' would turn it into a comment and
    // a leading '[' into a header. In settings mode the key stands in front.
    if (keymapMode_) {
        if (text.find(';') != std::string_view::npos || IsHeader(text))
            return false;
    }
    return true;
}

CIniFile::Result CIniFile::SetString(std::string_view key, int sectionSlot, std::string_view text)
{
    // Removal ignores the section slot, and Changed is returned even when no line was removed.
    if (text.empty()) {
        DeleteEntry(key);
        return Changed;
    }
    if (!IsStorableText(text))
        return Refused;
    return WriteLine(key, sectionSlot, FormatLine(key, text));
}

CIniFile::Result CIniFile::WriteLine(std::string_view key, int sectionSlot, const std::string& line)
{
    if (std::optional<size_t> found = FindLine(key, sectionSlot)) {
        // An identical line leaves modified_ alone, though the result is still Replaced.
        if (lines_[*found] != line) {
            lines_[*found] = line;
            modified_ = true;
        }
        return Replaced;
    }
    AddEntry(sectionSlot, line);
    return Changed;
}

void CIniFile::AddEntry(int sectionSlot, const std::string& line)
{
    const std::vector<std::string_view>& headers = SectionHeaders();
    int header = SectionLine(sectionSlot);
    if (header >= 0) {
        // The section's second line when it has a first one, else right after its header.
        size_t at = static_cast<size_t>(header) + 1;
        if (at < lines_.size() && !IsHeader(lines_[at]))
            ++at;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), line);
    } else {
        // Slot 4 appends header 2 before the line. A negative slot has no header, so the line
        // simply goes to the end of the file.
        if (sectionSlot >= 0 && static_cast<size_t>(sectionSlot / 2) < headers.size())
            lines_.emplace_back(headers[static_cast<size_t>(sectionSlot / 2)]);
        lines_.push_back(line);
    }
    modified_ = true;
    IndexSections();
}

bool CIniFile::DeleteEntry(std::string_view key)
{
    size_t before = lines_.size();
    // Comment lines survive because MatchLine gives 0 for them.
    std::erase_if(lines_, [&](const std::string& line) { return !line.empty() && MatchLine(key, line) > 0; });
    if (lines_.size() == before)
        return false;
    modified_ = true;
    IndexSections();
    return true;
}
