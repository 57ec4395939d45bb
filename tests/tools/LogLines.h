#pragma once
// The game's log lines gathered in this process, for whole-game tests that watch the log.

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/CrashBox.h"

// The game's log lines from construction until stop (or destruction).
class LogLines {
public:
    LogLines()
        : previous(setLogSink([this](const char* text) {
              std::lock_guard lock(mutex);
              lines.emplace_back(text);
          }))
    {
    }
    ~LogLines() { stop(); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;
    // True once a line starting with the text was logged.
    bool seen(const std::string& start)
    {
        std::lock_guard lock(mutex);
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); });
    }
    // How many lines starting with the text were logged.
    std::size_t count(const std::string& start)
    {
        std::lock_guard lock(mutex);
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(),
                                                      [&](const std::string& line) { return line.starts_with(start); }));
    }
    // Gives the sink back (once) and answers the lines logged.
    std::vector<std::string> stop()
    {
        if (!stopped) {
            setLogSink(std::move(previous));
            stopped = true;
        }
        std::lock_guard lock(mutex);
        return lines;
    }

private:
    std::mutex mutex;
    std::vector<std::string> lines;
    LogSink previous;
    bool stopped = false;
};
