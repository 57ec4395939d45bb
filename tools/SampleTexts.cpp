/*
 * Checks a JSON source of key bindings, texts, names and book references, and writes it out as
 * plain text files, a hash table and archives. parse fills the lists and parseFile also records
 * the folder that book files are read from, so one of them comes before write. The checks throw
 * SourceError, which parse turns into a message and empty lists. write builds each output in
 * memory and hands it to writeText, writeArchive or HashTableWriter. It stops at the first
 * failure, and files finished before that stay replaced.
 */
#include "tools/SampleTexts.h"

#include "core/FlexFile.h"
#include "core/HashTableWriter.h"
#include "platform/win/FileIo.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& where, const std::string& what)
{
    throw SourceError(where + ": " + what);
}

// The limit counts bytes: an accented letter in a UTF-8 source uses two of them. Line breaks are
// refused because keymapText and registryText write one record per line, which a break would
// split.
std::string text(const Json& value, const std::string& where, std::size_t longest)
{
    if (!value.is_string() || value.get<std::string>().empty())
        fail(where, "is not a text");
    std::string s = value.get<std::string>();
    if (s.size() > longest)
        fail(where, "is longer than " + std::to_string(longest) + " characters");
    if (s.find_first_of("\r\n") != std::string::npos)
        fail(where, "holds a line break");
    return s;
}

int integer(const Json& object, const char* key, const std::string& where, int low, int high)
{
    // contains comes before operator[] because looking up an absent key in a const Json is not
    // allowed.
    if (!object.is_object() || !object.contains(key) || !object[key].is_number_integer())
        fail(where, std::string("lacks a whole number \"") + key + "\"");
    // Read as long long and compared before the cast, so 3000000000 is reported as out of range
    // instead of wrapping to a negative int.
    const long long n = object[key].get<long long>();
    if (n < low || n > high)
        fail(where + "." + key, std::to_string(n) + " is outside " + std::to_string(low) + ".." + std::to_string(high));
    return static_cast<int>(n);
}

// Returns a reference into root, so the result may be used only while root lives. A root that is
// no object also fails here, since contains is then false.
const Json& list(const Json& root, const char* key)
{
    if (!root.contains(key) || !root[key].is_array())
        fail(key, "is not a list");
    return root[key];
}

// A text as stored in an archive entry: 16-bit little-endian characters (the source's characters
// are taken byte by byte).
std::string wide(const std::string& s)
{
    // "Hi" becomes the bytes 48 00 69 00. A letter that takes two bytes in UTF-8 becomes two
    // stored characters, because nothing is decoded.
    std::string out;
    for (unsigned char c : s) {
        out.push_back(static_cast<char>(c));
        out.push_back('\0');
    }
    return out;
}

bool writeArchive(const std::string& path, const std::vector<std::pair<int, std::string>>& entries, int count)
{
    // The entries go to a temporary name that is renamed only at the end, so a failed write leaves
    // the old archive in place. count is the number of entry slots and has to exceed the highest
    // entry number.
    const std::string temporary = path + ".tmp";
    std::remove(temporary.c_str());
    {
        FlexFile archive;
        if (!archive.open(temporary.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, count, 1))
            return false;
        for (const auto& [number, bytes] : entries) {
            // writeEntry must report the full size; a shorter result counts as failure and the
            // partial file is removed.
            if (archive.writeEntry(number, bytes.data(), static_cast<std::int32_t>(bytes.size()), AllocAtEnd) !=
                static_cast<std::int32_t>(bytes.size())) {
                archive.close();
                std::remove(temporary.c_str());
                return false;
            }
        }
        archive.close();
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

bool writeText(const std::string& path, const std::string& s)
{
    const std::string temporary = path + ".tmp";
    {
        // Binary mode keeps the CR LF pairs as they are; text mode on Windows would add a second
        // CR.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // Flushing inside the condition brings out errors that buffering would hide until the
        // stream closes. The enclosing block then closes the file before it is renamed.
        if (!(out << s) || !out.flush())
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

std::string u32(std::uint32_t v)
{
    // Lowest byte first: 0x01020304 gives 04 03 02 01. The braces build a string of exactly four
    // characters, so zero bytes are kept.
    return std::string{char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
}

// A book archive entry: the offset 4 of the text record, a word nobody reads, the text's length
// and the text.
std::string bookEntry(const std::string& text)
{
    // The record starts at byte 4, its length stands at byte 8 and the text at byte 12, so a text
    // of 5 bytes makes an entry of 17.
    return u32(4) + u32(0) + u32(static_cast<std::uint32_t>(text.size())) + text;
}

// The text as UTF-16 little-endian behind its byte-order mark, its bytes taken as Latin-1.
std::string utf16(const std::string& s)
{
    // The mark is put in front after widening; passed through wide it would grow to four bytes.
    return "\xFF\xFE" + wide(s);
}

} // namespace

// The lists are emptied first so that a second call does not add to the first one's result.
// sourceFolder is left alone, as a bare JSON text has no folder.
bool SampleTexts::parse(std::string_view json, std::string& error)
{
    keymap.clear();
    texts.clear();
    miscTexts.clear();
    registry.clear();
    books.clear();
    try {
        const Json root = Json::parse(json);
        if (!root.contains("keymap") || !root["keymap"].is_object())
            fail("keymap", "is not an object");
        // Json keeps object keys sorted, so the sections come out in alphabetical order, not in
        // the order of the source. The bindings inside a section are a list and keep theirs.
        for (const auto& [name, lines] : root["keymap"].items()) {
            const std::string where = "keymap." + name;
            if (!lines.is_array())
                fail(where, "is not a list");
            Section section{name, {}};
            for (std::size_t n = 0; n < lines.size(); ++n) {
                const std::string at = where + "[" + std::to_string(n) + "]";
                if (!lines[n].is_array() || lines[n].size() != 2)
                    fail(at, "is not a pair of key and command");
                section.bindings.push_back({text(lines[n][0], at + "[0]", 31), text(lines[n][1], at + "[1]", 31)});
            }
            keymap.push_back(std::move(section));
        }
        const Json& textList = list(root, "texts");
        for (std::size_t n = 0; n < textList.size(); ++n) {
            const std::string at = "texts[" + std::to_string(n) + "]";
            // Numbers follow the position, starting at 1, so entry 0 stays unused and inserting a
            // text renumbers those after it. An absent key yields a null value, which text then
            // reports under its own path.
            texts.push_back({text(textList[n].value("key", Json()), at + ".key", 1000), static_cast<int>(n + 1),
                             text(textList[n].value("text", Json()), at + ".text", 4000)});
        }
        const Json& miscList = list(root, "miscTexts");
        std::set<int> numbers;
        for (std::size_t n = 0; n < miscList.size(); ++n) {
            const std::string at = "miscTexts[" + std::to_string(n) + "]";
            const int number = integer(miscList[n], "number", at, 0, 9999);
            if (!numbers.insert(number).second)
                fail(at, "text " + std::to_string(number) + " is listed twice");
            miscTexts.push_back({"", number, text(miscList[n].value("text", Json()), at + ".text", 4000)});
        }
        const Json& names = list(root, "registry");
        for (std::size_t n = 0; n < names.size(); ++n) {
            const std::string at = "registry[" + std::to_string(n) + "]";
            const int number = integer(names[n], "number", at, 1, 0x7FFFFFFF);
            const std::string name = text(names[n].value("name", Json()), at + ".name", 255);
            // registryText puts one blank between number and name, so a leading blank would blur
            // where the name starts.
            if (name.front() == ' ' || name.front() == '/')
                fail(at + ".name", "starts with a blank or a slash");
            registry.push_back({number, name});
        }
        if (root.contains("books")) {
            const Json& bookList = list(root, "books");
            std::set<int> bookNumbers;
            for (std::size_t n = 0; n < bookList.size(); ++n) {
                const std::string at = "books[" + std::to_string(n) + "]";
                // Numbers start at 1 because write stores book n as entry n - 1; 4096 therefore
                // lands in entry 4095.
                const int number = integer(bookList[n], "number", at, 1, 4096);
                if (!bookNumbers.insert(number).second)
                    fail(at, "book text " + std::to_string(number) + " is listed twice");
                const std::string file = text(bookList[n].value("file", Json()), at + ".file", 255);
                // The path is joined to sourceFolder later. The test refuses two dots anywhere, so
                // a name like "a..b.txt" is turned down too.
                if (file.front() == '/' || file.find("..") != std::string::npos)
                    fail(at + ".file", "is not a file beside the source");
                books.push_back({number, file, bookList[n].value("utf16", false)});
            }
        }
    } catch (const std::exception& e) {
        // Catches the JSON library's own errors as well as SourceError, for example a syntax error
        // or a utf16 value that is not a boolean. The lists are then emptied so that no half-read
        // source remains.
        error = e.what();
        keymap.clear();
        texts.clear();
        miscTexts.clear();
        registry.clear();
        books.clear();
        return false;
    }
    return true;
}

bool SampleTexts::parseFile(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream source;
    source << in.rdbuf();
    if (!parse(source.str(), error)) {
        error = path + ": " + error;
        return false;
    }
    // "data/texts.json" gives "data" and a bare file name gives ".". This is set only after a
    // successful parse, so a failed one keeps the earlier folder.
    const std::size_t slash = path.find_last_of('/');
    sourceFolder = slash == std::string::npos ? "." : path.substr(0, slash);
    return true;
}

std::string SampleTexts::keymapText() const
{
    std::string out = "; The sample world's key map\r\n";
    for (const Section& section : keymap) {
        out += "[" + section.name + "]\r\n";
        for (const Binding& binding : section.bindings)
            out += binding.key + " = " + binding.command + "\r\n";
    }
    return out;
}

std::string SampleTexts::registryText() const
{
    std::string out = "/ Names of model nodes and hard points\r\n";
    for (const Name& name : registry)
        out += std::to_string(name.number) + " " + name.name + "\r\n";
    return out;
}

bool SampleTexts::write(const std::string& gameFolder, std::string& failedPath) const
{
    const std::string kmp = gameFolder + "/default.kmp";
    if (!writeText(kmp, keymapText())) {
        failedPath = kmp;
        return false;
    }
    const std::string names = gameFolder + "/static/registry.txt";
    if (!writeText(names, registryText())) {
        failedPath = names;
        return false;
    }
    std::vector<HashTableWriter::Pair> keys;
    std::vector<std::pair<int, std::string>> translations;
    // Starts at 1 so that an archive without texts still has one slot. Three texts use entries 1
    // to 3 and need a count of 4.
    int textCount = 1;
    for (const Text& t : texts) {
        // The table maps the key to the number under which the archive holds the text, so both
        // files must come from the same list.
        keys.push_back({t.key, t.number});
        translations.push_back({t.number, wide(t.text)});
        textCount = std::max(textCount, t.number + 1);
    }
    const std::string table = gameFolder + "/static/text.dat";
    if (!HashTableWriter::write(table, keys, keyTableBuckets)) {
        failedPath = table;
        return false;
    }
    const std::string archive = gameFolder + "/static/text.flx";
    if (!writeArchive(archive, translations, textCount)) {
        failedPath = archive;
        return false;
    }
    std::vector<std::pair<int, std::string>> numbered;
    int miscCount = 1;
    for (const Text& t : miscTexts) {
        numbered.push_back({t.number, wide(t.text)});
        miscCount = std::max(miscCount, t.number + 1);
    }
    const std::string misc = gameFolder + "/static/misctext.flx";
    if (!writeArchive(misc, numbered, miscCount)) {
        failedPath = misc;
        return false;
    }
    // Without books the function ends here, and an existing books-en.flx is left as it is.
    if (books.empty())
        return true;
    std::vector<std::pair<int, std::string>> bookEntries;
    int bookCount = 1;
    for (const BookText& book : books) {
        // Book files are opened only now, so an unreadable one shows up after the other outputs
        // were replaced; failedPath then names the source file, not an output.
        const std::string source = sourceFolder + "/" + book.file;
        std::ifstream in(source, std::ios::binary);
        if (!in) {
            failedPath = source;
            return false;
        }
        std::ostringstream content;
        content << in.rdbuf();
        // Books 1 and 5 fill entries 0 and 4 with a count of 5, so the highest number serves as
        // the count without adding one.
        bookEntries.push_back({book.number - 1, bookEntry(book.utf16 ? utf16(content.str()) : content.str())});
        bookCount = std::max(bookCount, book.number);
    }
    const std::string booksPath = gameFolder + "/static/books-en.flx";
    if (!writeArchive(booksPath, bookEntries, bookCount)) {
        failedPath = booksPath;
        return false;
    }
    return true;
}
