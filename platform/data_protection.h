#pragma once
// Per-user protection of small secrets at rest (Windows: the data protection API in the
// current user's scope). Here: AES-256-GCM with a 32-byte key of this user, kept in an
// owner-only file below the local application data folder (the sandbox's under
// VELQA_TEST_SANDBOX), created once with O_EXCL and refused when others can read it.
//
// Threads: an instance may be used from one thread at a time; the key is read once and kept.

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace velqa::platform {

class DataProtection {
  public:
    virtual ~DataProtection() = default;
    virtual bool is_available() const = 0;
    // The sealed bytes, or nothing when the secret cannot be protected (no usable key).
    virtual std::optional<QByteArray> protect(const QByteArray& plain) = 0;
    // The plain bytes, or nothing when the sealed bytes were tampered with, are cut short or
    // come from another key.
    virtual std::optional<QByteArray> unprotect(const QByteArray& sealed) = 0;
    // Where the key lives, for a message that tells the user what to mend; empty when the
    // protection keeps no key file.
    virtual QString key_file() const { return {}; }
};

// The per-user protection over key_file; an empty key_file means default_protection_key_file().
std::unique_ptr<DataProtection> make_data_protection(const QString& key_file = {});

// <local app data>/velqa/protection/user.key (a folder of its own, kept owner-only)
QString default_protection_key_file();

} // namespace velqa::platform
