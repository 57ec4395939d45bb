/*
 * Gives tests a scratch folder that lives as long as its object, whole-file reads and writes in
 * binary, and a way to put a program under a new path.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "q7test-XXXXXX").string();
    // mkdtemp replaces the X's in the string's own buffer, so path_ can take the name only after
    // the call.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void placeProgram(const std::string& source, const std::string& target)
{
    std::error_code ec;
    // A hard link cannot be made over an existing file, so the old target goes first.
    std::filesystem::remove(target, ec);
    std::filesystem::create_hard_link(source, target, ec);
    if (ec)
        std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
}

} // namespace testsupport
