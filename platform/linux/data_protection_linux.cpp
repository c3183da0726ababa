#include "platform/data_protection.h"

#include "platform/base/private_files.h"
#include "platform/base/user_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

namespace velqa::platform {

namespace {

constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
    CipherContext() = default;
    CipherContext(const CipherContext&) = delete;
    CipherContext& operator=(const CipherContext&) = delete;
};

const unsigned char* bytes_of(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

unsigned char* bytes_of(QByteArray& data)
{
    return reinterpret_cast<unsigned char*>(data.data());
}

// The key file's bytes when it is a regular file of this user that nobody else may read or
// write and holds exactly one key; O_NOFOLLOW keeps a planted link from redirecting the read.
std::optional<QByteArray> read_key_file(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    QByteArray key(kKeySize + 1, '\0');
    ssize_t got = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0)
        got = ::read(fd, key.data(), key.size());
    ::close(fd);
    if (got != kKeySize)
        return std::nullopt;
    key.truncate(kKeySize);
    return key;
}

std::optional<QByteArray> load_or_create_key(const QString& path)
{
    if (QFileInfo::exists(path) || is_symlink(path))
        return read_key_file(path);
    if (!ensure_private_dir(QFileInfo(path).absolutePath()))
        return std::nullopt;
    QByteArray key(kKeySize, '\0');
    if (RAND_bytes(bytes_of(key), kKeySize) != 1)
        return std::nullopt;
    // Another process may have won the race to create it; its key is the one to use then.
    if (!create_exclusive_file(path, key, 0600))
        return read_key_file(path);
    return key;
}

class AesGcmProtection final : public DataProtection {
  public:
    explicit AesGcmProtection(QString key_file) : key_file_(std::move(key_file)) {}

    bool is_available() const override { return true; }
    QString key_file() const override { return key_file_; }

    std::optional<QByteArray> protect(const QByteArray& plain) override
    {
        if (!ensure_key())
            return std::nullopt;
        QByteArray sealed(kNonceSize + plain.size() + kTagSize, '\0');
        if (RAND_bytes(bytes_of(sealed), kNonceSize) != 1)
            return std::nullopt;
        CipherContext c;
        int written = 0;
        int tail = 0;
        unsigned char* out = bytes_of(sealed) + kNonceSize;
        if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
            EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
            EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, bytes_of(*key_), bytes_of(sealed)) != 1 ||
            EVP_EncryptUpdate(c.ctx, out, &written, bytes_of(plain), static_cast<int>(plain.size())) != 1 ||
            EVP_EncryptFinal_ex(c.ctx, out + written, &tail) != 1 ||
            EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, out + plain.size()) != 1)
            return std::nullopt;
        return sealed;
    }

    std::optional<QByteArray> unprotect(const QByteArray& sealed) override
    {
        if (sealed.size() < kNonceSize + kTagSize || !ensure_key())
            return std::nullopt;
        const qsizetype body = sealed.size() - kNonceSize - kTagSize;
        QByteArray plain(body, '\0');
        QByteArray tag = sealed.right(kTagSize);
        CipherContext c;
        int written = 0;
        int tail = 0;
        if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
            EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
            EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, bytes_of(*key_), bytes_of(sealed)) != 1 ||
            EVP_DecryptUpdate(c.ctx, bytes_of(plain), &written, bytes_of(sealed) + kNonceSize,
                              static_cast<int>(body)) != 1 ||
            EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
            EVP_DecryptFinal_ex(c.ctx, bytes_of(plain) + written, &tail) != 1)
            return std::nullopt;
        return plain;
    }

  private:
    bool ensure_key()
    {
        if (!key_)
            key_ = load_or_create_key(key_file_);
        return key_.has_value();
    }

    QString key_file_;
    std::optional<QByteArray> key_;
};

} // namespace

QString default_protection_key_file()
{
    return QDir(local_app_data_dir()).filePath(QStringLiteral("velqa/protection/user.key"));
}

std::unique_ptr<DataProtection> make_data_protection(const QString& key_file)
{
    return std::make_unique<AesGcmProtection>(key_file.isEmpty() ? default_protection_key_file() : key_file);
}

} // namespace velqa::platform
