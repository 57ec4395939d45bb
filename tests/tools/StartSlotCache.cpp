#include "tests/tools/StartSlotCache.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string hex(std::size_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016zx", value);
    return text;
}

// The hash of the file's contents, read in pieces through one kept buffer (a buffer the size of
// the file costs more in fresh pages than the reading itself).
std::size_t contentHash(const fs::path& path)
{
    static std::vector<char> buffer(1 << 20);
    std::size_t hash = 0;
    const int file = ::open(path.c_str(), O_RDONLY);
    if (file < 0)
        return hash;
    for (ssize_t got; (got = ::read(file, buffer.data(), buffer.size())) > 0;)
        hash = hash * 1099511628211u ^ std::hash<std::string_view>{}(std::string_view(buffer.data(), got));
    ::close(file);
    return hash;
}

// Each regular file of the folder by its path relative to it: its size and content hash, or for a
// file with further hard links (a program put into place from the build) its identity and time.
std::map<std::string, std::string> fingerprints(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        std::string print = std::to_string(info.st_size) + " ";
        if (info.st_nlink > 1)
            print += "link " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + " " +
                     std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
        else
            print += hex(contentHash(it->path()));
        files[fs::relative(it->path(), folder).string()] = print;
    }
    return files;
}

// The program's size and modification time, empty when it cannot be read.
std::string programStamp(const std::string& program)
{
    struct stat info {};
    if (::stat(program.c_str(), &info) != 0)
        return {};
    return hex(std::hash<std::string>{}(std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
                                        std::to_string(info.st_mtim.tv_nsec)));
}

std::string requestKey(const StartSlotRequest& request, const std::map<std::string, std::string>& files)
{
    std::string manifest = std::to_string(request.slot) + " " + std::to_string(request.map) + " " +
                           std::to_string(request.tag) + "\n";
    for (const auto& [path, print] : files)
        manifest += path + '\0' + print + '\n';
    return hex(std::hash<std::string>{}(manifest));
}

// Copies a kept run into the folder; false when the entry cannot be read whole.
bool replay(const fs::path& entry, const fs::path& folder, std::string& output)
{
    std::error_code error;
    const fs::path kept = entry / "files";
    for (auto it = fs::recursive_directory_iterator(kept, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (!it->is_regular_file())
            continue;
        const fs::path target = folder / fs::relative(it->path(), kept);
        fs::create_directories(target.parent_path(), error);
        if (error || !fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, error))
            return false;
    }
    if (error)
        return false;
    std::istringstream deleted(readFile(entry / "deleted"));
    for (std::string path; std::getline(deleted, path);)
        fs::remove(folder / path, error);
    output = readFile(entry / "output");
    return true;
}

// Keeps what the run changed in the folder (before: the fingerprints before it) as the entry;
// another process that kept the same entry first wins.
void keep(const fs::path& entry, const fs::path& folder, const std::map<std::string, std::string>& before,
          const std::string& output)
{
    static int serial = 0;
    const fs::path temporary = entry.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    std::error_code error;
    fs::remove_all(temporary, error);
    bool written = fs::create_directories(temporary / "files", error);
    const auto after = fingerprints(folder);
    std::string deleted;
    for (const auto& [path, print] : before)
        if (!after.count(path))
            deleted += path + "\n";
    for (const auto& [path, print] : after) {
        const auto old = before.find(path);
        if (old != before.end() && old->second == print)
            continue;
        const fs::path target = temporary / "files" / path;
        fs::create_directories(target.parent_path(), error);
        written = written && !error && fs::copy_file(folder / path, target, error);
    }
    written = written && writeFile(temporary / "deleted", deleted) && writeFile(temporary / "output", output);
    if (!written || ::rename(temporary.c_str(), entry.c_str()) != 0)
        fs::remove_all(temporary, error);
}

} // namespace

int startSlotOnce(const StartSlotRequest& request, const std::string& program, const std::string& cacheRoot,
                  const std::function<int(std::string& output)>& make, std::string& output)
{
    const std::string stamp = programStamp(program);
    if (stamp.empty())
        return make(output);
    const fs::path folder(request.folder);
    const auto before = fingerprints(folder);
    const fs::path stampFolder = fs::path(cacheRoot) / stamp;
    const fs::path entry = stampFolder / requestKey(request, before);
    std::error_code error;
    if (fs::is_directory(entry, error) && replay(entry, folder, output))
        return 0;

    const int exitCode = make(output);
    if (exitCode != 0)
        return exitCode;
    // Entries of programs built before this one are never read again.
    if (!fs::is_directory(stampFolder, error)) {
        for (auto it = fs::directory_iterator(cacheRoot, error); !error && it != fs::directory_iterator();
             it.increment(error))
            if (it->path().filename() != stamp) {
                std::error_code ignored;
                fs::remove_all(it->path(), ignored);
            }
        fs::create_directories(stampFolder, error);
    }
    keep(entry, folder, before, output);
    return exitCode;
}

} // namespace testsupport
