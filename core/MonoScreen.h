#pragma once
// An 80 x 25 text page for a second, monochrome monitor. This platform has no such monitor: the
// page is kept in memory (and can be read back), and every operation works on it as it would with
// the monitor attached.

#include <cstdint>
#include <string>

class MonoScreen {
public:
    static constexpr int Columns = 80;
    static constexpr int Rows = 25;
    static constexpr int PageBytes = Columns * Rows * 2;
    static constexpr std::size_t FormatLimit = 2000;

    MonoScreen();
    ~MonoScreen();
    MonoScreen(const MonoScreen&) = delete;
    MonoScreen& operator=(const MonoScreen&) = delete;

    void open();
    void close();
    void clear();
    void setCursor(int column, int row);
    // Formats into a bounded buffer (longer output is cut) and writes it at the cursor: tab, CR and
    // LF move the cursor; writing past the last row scrolls the page up. Nothing while closed; a
    // format longer than FormatLimit characters is ignored.
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void scroll();
    void pause() { active = 0; }
    void resume();
    void refresh();

    bool isOpen() const { return open_ != 0; }
    int column() const { return column_; }
    int row() const { return row_; }
    std::uint8_t character(int column, int row) const;
    std::uint8_t attributeAt(int column, int row) const;
    // The characters of one row, trailing blanks and empty cells cut.
    std::string rowText(int row) const;
    static int openUsers() { return users; }

    std::int32_t active = 1;
    std::int32_t attribute = 7;
    std::int32_t tabWidth = 8;

private:
    void put(std::uint8_t c);
    void send() {}   // the page would go to the monitor here

    std::int32_t open_ = 0;
    std::int32_t column_ = 0;
    std::int32_t row_ = 0;
    std::uint8_t page[PageBytes] = {};
    static int users;
};
