/*
 * Finds folders that may hold the game CD, either from the command line or from the system's
 * mounts. The mount search first collects the devices whose label matches, then keeps the mount
 * table lines that name one of them. Both sides are decoded from their own escape style and
 * resolved to a canonical path before they are compared. Failures give an empty result, not an
 * error.
 */
#include "shell/CdLocator.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // The detour through unsigned char matters because tolower is undefined for negative values
    // other than EOF, which a plain char can hold.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// udev's link names write unsafe characters as \xNN.
std::string decodeLabel(std::string_view name)
{
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Three more characters must follow the backslash. \x20 gives 2 * 16 + 0 = 32, a blank; an
        // incomplete or malformed escape is copied as it stands.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            const int high = hexDigit(name[i + 2]);
            const int low = hexDigit(name[i + 3]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 3;
                continue;
            }
        }
        out += name[i];
    }
    return out;
}

// The mount table writes blanks, tabs, line feeds and backslashes as three-digit octal escapes.
std::string decodeMountField(std::string_view field)
{
    const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) && isOctal(field[i + 2]) &&
            isOctal(field[i + 3])) {
            // \040 gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
            continue;
        }
        out += field[i];
    }
    return out;
}

// Follows links so that a label link and the device name in the mount table compare equal when
// they mean the same device. If resolving fails, the path is used unchanged.
std::string canonicalDevice(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path.string() : resolved.string();
}

} // namespace

std::string CdLocator::commandLineRoot(const char* commandLine)
{
    if (!commandLine)
        return {};
    std::vector<std::string> arguments;
    const std::string_view line(commandLine);
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && line[at] == ' ')
            ++at;
        if (at >= line.size())
            break;
        std::string argument;
        // A quote counts just at the start of an argument; without a closing quote the argument
        // runs to the end of the line.
        if (line[at] == '"') {
            const std::size_t end = line.find('"', at + 1);
            argument = line.substr(at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1);
            at = end == std::string_view::npos ? line.size() : end + 1;
        } else {
            const std::size_t end = line.find(' ', at);
            argument = line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
            at = end == std::string_view::npos ? line.size() : end;
        }
        arguments.push_back(std::move(argument));
    }
    // Starts behind the program name and stops one short of the end, so a trailing -cdroot without
    // a folder yields nothing. The first -cdroot wins.
    for (std::size_t i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "-cdroot")
            return arguments[i + 1];
    }
    return {};
}

std::vector<std::string> CdLocator::labelledMountPoints(std::string_view mounts, const std::string& labelFolder,
                                                        std::string_view label)
{
    std::vector<std::string> devices;
    std::error_code error;
    // A label folder that cannot be opened sets error and ends the loop at once, which leaves no
    // devices and so no mount points.
    for (std::filesystem::directory_iterator it(labelFolder, error), end; !error && it != end; it.increment(error)) {
        if (decodeLabel(it->path().filename().string()) == label)
            devices.push_back(canonicalDevice(it->path()));
    }
    std::vector<std::string> mountPoints;
    if (devices.empty())
        return mountPoints;

    std::istringstream table{std::string(mounts)};
    std::string entry;
    while (std::getline(table, entry)) {
        std::istringstream fields(entry);
        std::string device, mountPoint;
        // Entries whose device is not a path, such as proc or tmpfs, have no disk behind them to
        // compare.
        if (!(fields >> device >> mountPoint) || device.empty() || device[0] != '/')
            continue;
        const std::string canonical = canonicalDevice(decodeMountField(device));
        for (const std::string& labelled : devices) {
            if (canonical == labelled) {
                mountPoints.push_back(decodeMountField(mountPoint));
                // Two labels may resolve to the same device; stopping at the first match lists the
                // mount line once.
                break;
            }
        }
    }
    return mountPoints;
}

std::vector<std::string> CdLocator::mountedGameCds()
{
    std::ifstream in("/proc/self/mounts");
    const std::string mounts{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return labelledMountPoints(mounts, "/dev/disk/by-label", gameLabel);
}
