#include "platform/base/volume_kind.h"

#include <sys/statfs.h>

#include <array>
#include <fstream>
#include <sstream>

namespace velqa::platform::base {

namespace {

constexpr long kFuseMagic = 0x65735546;
// nfs, cifs, smb3 (smb2's magic), the old smbfs and 9p.
constexpr std::array<long, 5> kNetworkMagic = {0x6969, static_cast<long>(0xFF534D42), static_cast<long>(0xFE534D42),
                                               0x517B, 0x01021997};

// A mountinfo field escapes blanks and backslashes as octal ("\040").
std::string unescaped(const std::string& field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool under(const std::string& path, const std::string& mount_point)
{
    if (mount_point == "/")
        return true;
    return path.compare(0, mount_point.size(), mount_point) == 0 &&
           (path.size() == mount_point.size() || path[mount_point.size()] == '/');
}

// The file system type of the deepest mount holding path, from the process's mount table.
std::string mount_type(const std::string& path)
{
    std::ifstream in("/proc/self/mountinfo");
    std::string best_point;
    std::string best_type;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        fields >> id >> parent >> device >> root >> point;
        const std::size_t dash = line.find(" - ");
        if (dash == std::string::npos)
            continue;
        std::istringstream tail(line.substr(dash + 3));
        std::string type;
        tail >> type;
        point = unescaped(point);
        if (under(path, point) && point.size() >= best_point.size()) {
            best_point = point;
            best_type = type;
        }
    }
    return best_type;
}

} // namespace

VolumeKind volume_kind_of_type(std::string_view type)
{
    for (std::string_view network : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "fuse.sshfs"})
        if (type == network)
            return VolumeKind::network;
    return VolumeKind::local;
}

VolumeKind volume_kind(const std::string& path)
{
    struct statfs info {};
    if (statfs(path.c_str(), &info) != 0)
        return VolumeKind::local;
    const long magic = static_cast<long>(info.f_type);
    for (long network : kNetworkMagic)
        if (magic == network)
            return VolumeKind::network;
    // FUSE carries many file systems; only the mount table says which one this is.
    if (magic == kFuseMagic)
        return volume_kind_of_type(mount_type(path));
    return VolumeKind::local;
}

} // namespace velqa::platform::base
