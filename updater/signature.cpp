/*
 * Wraps OpenSSL for hashing, signature checks and base64. Sha256 keeps one digest context that is
 * fed piece by piece and starts afresh after each result, while the other functions hold no state
 * between calls. read_public_key_file yields the raw 32-byte form that signature_valid expects,
 * and an empty vector from it makes every check fail.
 */
#include "updater/signature.h"

#include <cstdio>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace velqa::updater {

// Defined here so that the header needs no OpenSSL types. The destructor of Sha256 must follow
// this definition, because unique_ptr needs the complete type to delete it.
struct Sha256::Context {
    EVP_MD_CTX* digest = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(digest); }
};

Sha256::Sha256() : context_(std::make_unique<Context>())
{
    reset();
}

Sha256::~Sha256() = default;

void Sha256::reset()
{
    EVP_DigestInit_ex(context_->digest, EVP_sha256(), nullptr);
}

void Sha256::add(const void* data, std::size_t size)
{
    EVP_DigestUpdate(context_->digest, data, size);
}

std::string Sha256::finish_hex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(context_->digest, digest, &size);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int at = 0; at < size; ++at) {
        // High half first: the byte 0x3a gives "3", then "a".
        text += kHex[digest[at] >> 4];
        text += kHex[digest[at] & 15];
    }
    // A finished context must be initialised again before it can take more data.
    reset();
    return text;
}

bool signature_valid(std::string_view message, std::string_view signature, const std::vector<unsigned char>& public_key)
{
    // Both are raw bytes, so a signature still in base64 or hexadecimal fails on its length.
    if (public_key.size() != 32 || signature.size() != 64)
        return false;
    EVP_PKEY* key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, public_key.data(), public_key.size());
    if (key == nullptr)
        return false;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // The digest argument stays null because Ed25519 does its own hashing and takes the whole
    // message in one call. Comparing with 1 matters: OpenSSL can report errors as negative values,
    // which would count as true.
    const bool valid =
        context != nullptr && EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key) == 1 &&
        EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                         reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    return valid;
}

std::vector<unsigned char> read_public_key_file(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return {};
    EVP_PKEY* key = PEM_read_PUBKEY(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    std::vector<unsigned char> raw(32);
    std::size_t size = raw.size();
    // size goes in as the buffer's capacity and comes back as the key's length.
    const bool read = key != nullptr && EVP_PKEY_get_raw_public_key(key, raw.data(), &size) == 1 && size == 32;
    EVP_PKEY_free(key);
    return read ? raw : std::vector<unsigned char>{};
}

bool is_lower_hex(std::string_view text, std::size_t length)
{
    if (text.size() != length)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

std::string base64_encode(std::string_view bytes)
{
    // Four characters for each started group of three bytes, plus one for the terminating zero
    // EVP_EncodeBlock writes: 5 bytes need 4 * 2 + 1 = 9. The resize below then drops that zero,
    // leaving 8.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int size =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(size));
    return text;
}

std::string base64_decode(std::string_view text)
{
    // The upper limit keeps the length within the int that OpenSSL takes.
    if (text.empty() || text.size() % 4 != 0 || text.size() > (1u << 30))
        return {};
    std::string bytes(text.size() / 4 * 3, '\0');
    const int size =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (size < 0)
        return {};
    // EVP_DecodeBlock keeps the padding's zero bytes.
    std::size_t padding = 0;
    // "aGk=" decodes to 3 bytes with one "=", so 2 remain: "hi". The text has at least 4
    // characters here, so the index cannot wrap.
    while (padding < 2 && text[text.size() - 1 - padding] == '=')
        ++padding;
    bytes.resize(static_cast<std::size_t>(size) - padding);
    return bytes;
}

} // namespace velqa::updater
