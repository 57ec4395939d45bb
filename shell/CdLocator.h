#pragma once
// Finding the game CD: the folder the user named on the command line, and the mounted file systems
// whose volume label is the game's.

#include <string>
#include <string_view>
#include <vector>

class CdLocator {
public:
    // The label of the game CD; compared exactly, letter case included.
    static constexpr std::string_view gameLabel = "ORVALIS";

    // The folder after "-cdroot" in a command line of blank-separated, optionally double-quoted
    // arguments (the first is the program); empty when there is none.
    static std::string commandLineRoot(const char* commandLine);

    // The mount points, in mount-table order, of the file systems whose label is exactly label.
    // mounts: a mount table in the form of /proc/self/mounts (device, mount point, ... per line,
    // octal escapes such as \040 for a blank). labelFolder: a folder of links named after the
    // labels (\x20-style escapes) that point at the labelled devices, like /dev/disk/by-label.
    static std::vector<std::string> labelledMountPoints(std::string_view mounts, const std::string& labelFolder,
                                                        std::string_view label);

    // The same over this system's mount table and labels.
    static std::vector<std::string> mountedGameCds();
};
