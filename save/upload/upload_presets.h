#pragma once
// The service presets of the upload target dialog: five kinds of S3-compatible storage with
// their endpoint (the region in the host where the service puts it), default region and
// addressing, and the domain by which a stored endpoint is recognised as that service.
// Threads: constant data, any thread.

#include "save/upload/upload_target.h"

#include <QString>

namespace velqa::upload {

struct UploadPreset {
    const char* label; // English source, context "UploadTargetDialog"
    const char* endpoint_template;
    const char* default_region;
    Addressing addressing;
    bool endpoint_follows_region;
    const char* domain_suffix; // empty for the last, catch-all row
};

inline constexpr int kPresetCount = 5;
inline constexpr int kOtherPreset = kPresetCount - 1;

// index clamped to the table.
const UploadPreset& upload_preset(int index);
// The template with every "%1" replaced by the region.
QString preset_endpoint(const UploadPreset& preset, const QString& region);
// The first preset whose domain ends the endpoint's host (case-insensitive), else the last one.
int preset_for_endpoint(const QString& endpoint);

} // namespace velqa::upload
