#pragma once
// A reversible stand-in for the per-user protection that can be told to fail, for tests of
// the callers' refusal paths. Not a protection: the bytes are only reversed and prefixed.

#include "platform/data_protection.h"

#include <algorithm>

namespace velqa::platform {

class FakeDataProtection final : public DataProtection {
  public:
    bool fail_protect = false;
    bool fail_unprotect = false;
    int protect_calls = 0;

    bool is_available() const override { return true; }

    std::optional<QByteArray> protect(const QByteArray& plain) override
    {
        ++protect_calls;
        if (fail_protect)
            return std::nullopt;
        QByteArray sealed = plain;
        std::reverse(sealed.begin(), sealed.end());
        return QByteArrayLiteral("fake:") + sealed;
    }

    std::optional<QByteArray> unprotect(const QByteArray& sealed) override
    {
        if (fail_unprotect || !sealed.startsWith("fake:"))
            return std::nullopt;
        QByteArray plain = sealed.mid(5);
        std::reverse(plain.begin(), plain.end());
        return plain;
    }
};

} // namespace velqa::platform
