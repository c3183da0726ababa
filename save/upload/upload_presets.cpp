/*
 * Maps service choices to endpoints and back: a table row and a region give an endpoint, and a
 * stored endpoint gives its row by the ending of its host.
 */
#include "save/upload/upload_presets.h"

#include <QUrl>

#include <algorithm>

namespace velqa::upload {

namespace {

// The catch-all row must stay last, because kOtherPreset is the last index.
constexpr UploadPreset kPresets[kPresetCount] = {
    {"AWS S3", "https://s3.%1.amazonaws.com", "us-east-1", Addressing::VirtualHosted, true, ".amazonaws.com"},
    {"Cloudflare R2", "https://<ACCOUNT_ID>.r2.cloudflarestorage.com", "auto", Addressing::Path, false,
     ".r2.cloudflarestorage.com"},
    {"Alibaba Cloud OSS", "https://oss-%1.aliyuncs.com", "cn-hangzhou", Addressing::VirtualHosted, true,
     ".aliyuncs.com"},
    {"Tencent Cloud COS", "https://cos.%1.myqcloud.com", "ap-guangzhou", Addressing::VirtualHosted, true,
     ".myqcloud.com"},
    {"MinIO or other", "http://127.0.0.1:9000", "us-east-1", Addressing::Path, false, ""},
};

} // namespace

const UploadPreset& upload_preset(int index)
{
    return kPresets[std::clamp(index, 0, kPresetCount - 1)];
}

QString preset_endpoint(const UploadPreset& preset, const QString& region)
{
    QString endpoint = QString::fromLatin1(preset.endpoint_template);
    endpoint.replace(QStringLiteral("%1"), region);
    return endpoint;
}

int preset_for_endpoint(const QString& endpoint)
{
    const QString host = QUrl(endpoint.trimmed(), QUrl::TolerantMode).host(QUrl::FullyDecoded).toLower();
    for (int i = 0; i < kOtherPreset; ++i)
        if (!host.isEmpty() && host.endsWith(QLatin1String(kPresets[i].domain_suffix)))
            return i;
    return kOtherPreset;
}

} // namespace velqa::upload
