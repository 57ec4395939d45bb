#pragma once
// The names of the data files that follow the language setting, as the game set-up chose them at
// start-up, and where it found the speech and music archives. Whoever opens one of these files
// takes its name from here.

#include <string>

class DataFileNames {
public:
    // In the static folder.
    std::string typeNames = "typename.flx";
    std::string text = "text.flx";
    std::string miscText = "misctext.flx";
    std::string books = "books-en.flx";
    // In the sound folder.
    std::string speech = "speech.flx";
    std::string music = "music.flx";

    // Back to the English names.
    void reset() { *this = DataFileNames(); }
};

extern DataFileNames dataFileNames;

// 0 English, 1 French, 2 German.
extern int languageIndex;

// The full paths of the speech and music archives; empty until they were found.
extern std::string speechPath;
extern std::string musicPath;
// The root folder of the game CD they were found on; empty when they were found under the data
// folder.
extern std::string cdRoot;
