#pragma once
// The cryptography of signed releases: SHA-256 digests and Ed25519 signatures (OpenSSL).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velqa::updater {

class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void reset();
    void add(const void* data, std::size_t size);
    // Lower-case hexadecimal; the digest starts again afterwards.
    std::string finish_hex();

  private:
    struct Context;
    std::unique_ptr<Context> context_;
};

// True when signature is public_key's Ed25519 signature over exactly message.
bool signature_valid(std::string_view message, std::string_view signature,
                     const std::vector<unsigned char>& public_key);
// The raw key of a PEM public key file; empty when it holds none.
std::vector<unsigned char> read_public_key_file(const std::string& path);

// True when text is exactly length characters "0"-"9", "a"-"f".
bool is_lower_hex(std::string_view text, std::size_t length);

std::string base64_encode(std::string_view bytes);
// Empty when text is not base64 (or encodes nothing).
std::string base64_decode(std::string_view text);

} // namespace velqa::updater
