#pragma once
// The sample world's key map, texts and names as their readable source describes them
// (data/sample-texts.json), and their writer: default.kmp in the game folder; text.dat, text.flx,
// misctext.flx, registry.txt and the book archive books-en.flx (its texts read from the files the
// source names, beside it) in its static folder.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class SampleTexts {
public:
    struct Binding {
        std::string key;
        std::string command;
    };
    struct Section {
        std::string name;
        std::vector<Binding> bindings;
    };
    struct Text {
        std::string key; // the key text of a translation; empty for a numbered text
        int number = 0;  // the entry of a numbered text
        std::string text;
    };
    // A text of the book archive: text n is entry n - 1; stored as UTF-16 with its byte-order
    // mark when utf16 is set, else as read.
    struct BookText {
        int number = 0;
        std::string file; // relative to the source's folder
        bool utf16 = false;
    };
    struct Name {
        int number = 0;
        std::string name;
    };

    static constexpr unsigned keyTableBuckets = 101;

    // Reads and checks the JSON text. False, with a message naming the offending entry in error.
    bool parse(std::string_view json, std::string& error);
    bool parseFile(const std::string& path, std::string& error);
    // Writes every file, replacing existing ones. False, with the path that could not be written
    // in failedPath, on the first failure.
    bool write(const std::string& gameFolder, std::string& failedPath) const;

    // The key-map file's text: one "[section]" per section, "key = command" lines, CR LF.
    std::string keymapText() const;
    // registry.txt's text: "number name" lines ending in CR LF.
    std::string registryText() const;

    std::vector<Section> keymap;
    std::vector<Text> texts;     // translations, entry n + 1 for texts[n]
    std::vector<Text> miscTexts; // by number
    std::vector<Name> registry;
    std::vector<BookText> books;
    // The folder book files are read from: the source's own when read by parseFile.
    std::string sourceFolder = ".";
};
