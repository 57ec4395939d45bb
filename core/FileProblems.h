#pragma once
// Data files the game cannot use, told to the player: each report is one line naming the file and
// what is wrong with it ("/game/static/sorn.pal is damaged: it is 17 bytes long"). Every report is
// logged; the line goes to the attached sink (the game shell's start-up report) once while that
// sink stays attached. Whether the game goes on is its callers' choice.

#include <functional>
#include <string>

class FileProblems {
public:
    using Sink = std::function<void(const std::string& line)>;

    // Reports that the file at path cannot be used: fault is what is wrong ("is missing").
    static void report(const std::string& path, const std::string& fault);
    // What is wrong with a file that a reader could not use: "is missing"; why it cannot be
    // opened ("cannot be read: Permission denied", "is a folder, not a file"); else "is damaged",
    // followed by the reader's reason when it gave one.
    static std::string describe(const std::string& path, const std::string& reason = {});
    // The same for a file the reader opened for reading and writing: a file that can be read but
    // not written "cannot be written: <reason>" ("Permission denied", "Read-only file system").
    static std::string describeForWriting(const std::string& path, const std::string& reason = {});
    // report(path, describe(path, reason)), except for a missing file, which some readers may go
    // on without: nothing is reported then.
    static void reportUnlessMissing(const std::string& path, const std::string& reason = {});
    // True when the file at path can be opened for reading; otherwise false, with why reported
    // unless the file is missing.
    static bool checkReadable(const std::string& path);

    // Attaches the sink (empty: none) and forgets which lines were passed on; answers the one
    // attached before.
    static Sink setSink(Sink sink);
    static bool hasSink();
};
