/*
 * Appends entries to the diary file and reads the whole file back as one journal text. A
 * conversation line goes through appendDiaryLine to appendDiaryEntry, which writes separator,
 * heading and text in one piece. The day of the last heading is kept in bookPlaces, so entries of
 * the same day share one heading.
 */
#include "ui/DiaryNotes.h"

#include <cstdio>
#include <ctime>

#include "core/GameState.h"
#include "talk/ConversationLine.h"
#include "ui/BookHost.h"
#include "ui/BookLines.h"
#include "ui/BookPlaces.h"
#include "ui/JournalBook.h"

bool DiaryNotes::updated = false;

namespace {

constexpr int DaysInMonth = 28;

std::string realDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[128] = {};
    std::strftime(text, sizeof text, "%A, %B %d, %Y", &local);
    return text;
}

} // namespace

std::string DiaryNotes::dayHeading(int day)
{
    char text[160];
    const std::string dayWord = BookLines::get(99, "Day");
    // The day count starts at 0: day 27 is "Day 28", day 28 is "Month 2, Day 1", and day 59 is
    // "Month 3, Day 4" (59 / 28 = 2, remainder 3).
    if (day < DaysInMonth) {
        std::snprintf(text, sizeof text, "%s %d: ", dayWord.c_str(), day + 1);
    } else {
        const std::string month = BookLines::get(98, "Month");
        std::snprintf(text, sizeof text, "%s %d, %s %d: ", month.c_str(), day / DaysInMonth + 1, dayWord.c_str(),
                      day % DaysInMonth + 1);
    }
    return text;
}

void appendDiaryEntry(const std::string& text, bool useRealDate)
{
    const int day = useRealDate ? 0 : BookHost::current().gameDay();
    const std::string path = dataPath("savegame", DiaryNotes::FileName);
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file)
        return;
    DiaryNotes::updated = true;
    std::string entry;
    // The position of a file just opened for appending is not dependable, so it is moved to the
    // end first; a position above 0 then means earlier entries exist.
    if (std::fseek(file, 0, SEEK_END) == 0 && std::ftell(file) > 0)
        entry += DiaryNotes::Separator;
    // Reached only once the file is open, so a failed open leaves the heading due for the next
    // entry.
    if (day != bookPlaces.diaryDay) {
        bookPlaces.diaryDay = day;
        entry += useRealDate ? realDate() + ": " : DiaryNotes::dayHeading(day);
    }
    entry += text;
    // The empty test must come first, since back() on an empty string is undefined.
    if (text.empty() || text.back() != '\n')
        entry += '\n';
    std::fwrite(entry.data(), 1, entry.size(), file);
    std::fclose(file);
}

void appendDiaryLine(const ConversationLine& conversationLine, bool useRealDate)
{
    appendDiaryEntry(conversationLine.getText(), useRealDate);
}

void DiaryNotes::buildPages(JournalBook& book)
{
    std::string text;
    // An existing but empty file gives an empty text; the title appears only when the file cannot
    // be opened.
    if (std::FILE* file = std::fopen(dataPath("savegame", FileName).c_str(), "rb")) {
        char buffer[4096];
        std::size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, read);
        std::fclose(file);
    } else {
        text = BookLines::get(27, "Journal Notes");
    }
    book.setText(std::move(text), {TextRegion{45, 45, 220, 245, 0, 255, TextRegion::TextBox}}, 12);
}
