#pragma once

#include <cstdlib>
#include <string>

#include <sys/wait.h>

namespace sampleworldtest {

// Runs the sample-world builder with the arguments; answers its exit code, or -1 when it did not exit.
inline int runBuilder(const std::string& arguments)
{
    const std::string command = std::string("\"") + MAKE_SAMPLE_WORLD + "\" " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

} // namespace sampleworldtest
