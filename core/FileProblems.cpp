/*
 * Puts the reason a file is unusable into words and passes the line to the log and to a
 * process-wide sink. The describe functions ask the platform layer first and fall back on the
 * reader's own reason. report and setSink share one mutex over the sink and the set of lines it
 * has had.
 */
#include "core/FileProblems.h"

#include <mutex>
#include <set>
#include <utility>

#include "core/CrashBox.h"
#include "platform/win/FileIo.h"

namespace {

// Compared by content with the platform layer's answer, so the two wordings must match exactly.
constexpr const char* missing = "is missing";

std::mutex lock;
FileProblems::Sink sink;
std::set<std::string> passedOn;

} // namespace

void FileProblems::report(const std::string& path, const std::string& fault)
{
    const std::string line = path + " " + fault;
    logMessage("%s", line.c_str());
    std::lock_guard<std::mutex> hold(lock);
    // The sink runs with the mutex held, so it must not call report or setSink itself. Without a
    // sink no line is remembered.
    if (sink && passedOn.insert(line).second)
        sink(line);
}

namespace {

std::string describeFor(const std::string& path, const std::string& reason, bool writing)
{
    std::string fault = win::describeOpenFailure(path.c_str(), writing);
    if (!fault.empty())
        return fault;
    return reason.empty() ? "is damaged" : "is damaged: " + reason;
}

} // namespace

std::string FileProblems::describe(const std::string& path, const std::string& reason)
{
    return describeFor(path, reason, false);
}

std::string FileProblems::describeForWriting(const std::string& path, const std::string& reason)
{
    return describeFor(path, reason, true);
}

void FileProblems::reportUnlessMissing(const std::string& path, const std::string& reason)
{
    const std::string fault = describe(path, reason);
    if (fault != missing)
        report(path, fault);
}

bool FileProblems::checkReadable(const std::string& path)
{
    const std::string fault = win::describeOpenFailure(path.c_str());
    if (fault.empty())
        return true;
    if (fault != missing)
        report(path, fault);
    return false;
}

FileProblems::Sink FileProblems::setSink(Sink newSink)
{
    std::lock_guard<std::mutex> hold(lock);
    passedOn.clear();
    return std::exchange(sink, std::move(newSink));
}

bool FileProblems::hasSink() { return sink != nullptr; }
