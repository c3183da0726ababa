#pragma once
// The calling pattern every facade operation shares: a copy of the open store, a zeroed error
// buffer, the engine call, and on failure one ERROR line under "Clipboard" naming the operation.
// Also the conversions of arguments and results at the flat interface.

#include "clipboard_store.h"

#include <QByteArray>
#include <QJsonArray>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>

namespace velqa::clipboard::store_call {

inline constexpr std::size_t kErrorBufferSize = 1024;

// A store call's failure thrown on: its status (VQ_CLIPBOARD_*) and the store's message.
class StoreFailure : public std::runtime_error {
  public:
    StoreFailure(std::int32_t status, const QString& message)
        : std::runtime_error(message.toStdString()), status_(status)
    {
    }
    std::int32_t status() const { return status_; }

  private:
    std::int32_t status_;
};

// The buffer's bytes up to the first NUL (all of them when there is none) as UTF-8.
QString error_text(const char* buffer, std::size_t size);

// Holds the UTF-8 bytes of an optional text; pointer() is null for an absent one and "" for an
// empty one.
class Utf8Argument {
  public:
    explicit Utf8Argument(const std::optional<QString>& text);
    explicit Utf8Argument(const QString& text) : Utf8Argument(std::optional<QString>(text)) {}
    const char* pointer() const { return present_ ? bytes_.constData() : nullptr; }
    // The bytes' count, NULs included: what the store's length-taking calls carry whole.
    std::uint64_t length() const { return static_cast<std::uint64_t>(bytes_.size()); }

  private:
    QByteArray bytes_;
    bool present_ = false;
};

// A returned NUL-terminated text copied and handed back to the engine; null stays null.
std::optional<QByteArray> take_text(char* text);
// The JSON text parsed as an array; anything else is an empty array.
QJsonArray json_array(const std::optional<QByteArray>& text);

// Runs call(store, err, err_len) on a copy of store; false without a store (no log line) and
// false after logging failure_text with {e} when the engine reports a failure (a cancelled read
// is false without a log line).
template <class Call> bool run(const std::shared_ptr<VqClipboard>& store, const char* failure_text, Call&& call);

// One ERROR line of failure_text with {e}: the store's message in the log's language
// (store_log_reason of its status).
void log_failure(const char* failure_text, std::int32_t status, const QString& error);

template <class Call> bool run(const std::shared_ptr<VqClipboard>& store, const char* failure_text, Call&& call)
{
    if (!store)
        return false;
    std::array<char, kErrorBufferSize> err{};
    const std::int32_t status = call(store.get(), err.data(), err.size());
    if (status == VQ_CLIPBOARD_OK)
        return true;
    // A read its caller cancelled did what was asked of it.
    if (status != VQ_CLIPBOARD_CANCELLED)
        log_failure(failure_text, status, error_text(err.data(), err.size()));
    return false;
}

} // namespace velqa::clipboard::store_call
