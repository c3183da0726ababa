#pragma once
// Whether a file lives on this machine or behind a network mount, so that previews and other
// idle reads never wait on a slow share. No system here reports files whose reading would first
// download them (cloud placeholders), so "offline" is never answered on this one.

#include <string>
#include <string_view>

namespace velqa::platform::base {

enum class VolumeKind { local, network, offline };

// The kind of the file system holding path (absolute, links resolved, existing); local when
// that cannot be told.
VolumeKind volume_kind(const std::string& path);

// The kind of a file system type as the mount table names it ("nfs4", "cifs", "fuse.sshfs").
VolumeKind volume_kind_of_type(std::string_view type);

} // namespace velqa::platform::base
