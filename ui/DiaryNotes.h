#pragma once
// The player's notes: diary.txt in the savegame folder, entries appended under a heading with the
// game's day (or the real date), and journal section 3 showing the whole file as one text.
//
//   entry: [separator: 9 9 9 BC BD BE 10, before all but the first]
//          [heading when the day differs from the last one: "Day d: ", "Month m, Day d: " or
//           the real date and ": "] text [10 unless the text ends with one]

#include <string>

class ConversationLine;
class JournalBook;

class DiaryNotes {
public:
    static constexpr const char* FileName = "diary.txt";
    static constexpr const char* Separator = "\t\t\t\xBC\xBD\xBE\n";

    // The heading of game day count `day`: "Day d: " for the first 28 days, else "Month m, Day d: ".
    static std::string dayHeading(int day);
    // Journal section 3: the diary, or its title when there is none.
    static void buildPages(JournalBook& book);

    // Set by every append; conversations clear it and signal the journal button when it is set.
    static bool updated;
};

// Appends the text under the game's day, or under the real date (stored as day 0). Nothing when
// the file cannot be opened.
void appendDiaryEntry(const std::string& text, bool realDate);
// A conversation line's displayed text as an entry (the conversations' journal entries).
void appendDiaryLine(const ConversationLine& line, bool realDate);
