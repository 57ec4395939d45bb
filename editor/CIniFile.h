#pragma once
// A settings text file kept in memory as its list of lines. Lines are found by a key: in settings
// mode the key at the start of "key=value"; in key-map mode the command at the end of
// "keys = command". Callers name a section by its even slot number (-1: the whole file); a lookup
// runs from the section's header to the next header line. Nothing reaches the disk before Save,
// which writes a temporary file and renames it into place.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CIniFile {
public:
    enum Kind { Integer = 0, Real = 1 };
    // What a write did.
    enum Result { Refused = 0, Replaced = 1, Changed = -1 };

    virtual ~CIniFile();

    // Reads the file; false (and the object unchanged) when it cannot be read.
    bool Load(const std::string& path);
    // Takes the lines from bytes as if read from path.
    void LoadBytes(std::string_view bytes, const std::string& path);
    // Writes every line with CR LF; false when the file cannot be written (it is then unchanged).
    bool Save(const std::string& path);
    // The bytes Save writes.
    std::string Bytes() const;

    // The number on the key's line (kind Integer reads like atoi, Real like atof); -1.0 when missing.
    double GetValue(std::string_view key, int sectionSlot, Kind kind) const;
    std::optional<long long> GetInteger(std::string_view key, int sectionSlot) const;
    std::optional<double> GetReal(std::string_view key, int sectionSlot) const;
    // Settings mode: the text after "="; key-map mode: the keys text before " = ". nullopt when missing.
    std::optional<std::string> GetString(std::string_view key, int sectionSlot) const;

    // Rewrites the key's line, or adds one to the section (appending the section when the file lacks it).
    Result SetValue(std::string_view key, int sectionSlot, double value, Kind kind);
    Result SetInteger(std::string_view key, int sectionSlot, long long value);
    // An empty text removes every line of the key in the whole file. Text that would break the line
    // structure (a line break; in key-map mode also ';' or a leading '[') is refused.
    Result SetString(std::string_view key, int sectionSlot, std::string_view text);
    // Whether any non-comment line of the whole file matches.
    bool HasKey(std::string_view key) const;

    const std::string& GetFileName() const { return fileName_; }
    bool IsLoaded() const { return loaded_; }
    // Changed in memory since the last load or save.
    bool IsModified() const { return modified_; }
    const std::vector<std::string>& Lines() const { return lines_; }
    // The header line of a section slot, or -1 when the file has no such header.
    int SectionLine(int sectionSlot) const;
    // Whether text can be stored by SetString without breaking the file's lines.
    bool IsStorableText(std::string_view text) const;
    // The length of the key part (settings mode) or keys text (key-map mode) when line matches; 0 otherwise.
    size_t MatchLine(std::string_view key, std::string_view line) const;

protected:
    CIniFile(bool keymapMode, bool spaced);
    // Header texts in slot order: entry k stands for slot 2k.
    virtual const std::vector<std::string_view>& SectionHeaders() const = 0;

private:
    struct Range {
        size_t begin;
        size_t end;
    };

    void IndexSections();
    std::optional<size_t> FindLine(std::string_view key, int sectionSlot) const;
    std::optional<size_t> FindIn(std::string_view key, Range range) const;
    std::optional<Range> SectionRange(int sectionSlot) const;
    Result WriteLine(std::string_view key, int sectionSlot, const std::string& line);
    void AddEntry(int sectionSlot, const std::string& line);
    bool DeleteEntry(std::string_view key);
    std::string FormatLine(std::string_view key, std::string_view value) const;

    bool keymapMode_;
    bool spaced_;
    bool loaded_ = false;
    bool modified_ = false;
    std::string fileName_;
    std::vector<std::string> lines_;
    std::array<int, 20> sections_{};
};
