// The watermark's "$format$" expansion on any text and time: no fault, output bounded by a small
// multiple of the text, a text without "$" stays as it is, and a text whose every "$" is doubled
// expands back to the text itself (the escape a user types for a dollar sign).
#include "canvas/items/watermark_expansion.h"

#include <QTimeZone>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The longest field output per format character ("dddd" → "Wednesday", "t" → a zone name).
constexpr qsizetype kGrowth = 64;
// Capture times between 1970 and about 2106.
constexpr std::int64_t kSecondsRange = 0x100000000LL;

QDateTime time_of(const std::uint8_t* data)
{
    std::uint32_t seconds = 0;
    std::memcpy(&seconds, data, sizeof seconds);
    const qint64 msecs = static_cast<qint64>(seconds % kSecondsRange) * 1000 + data[4] * 4;
    return data[5] % 2 == 0 ? QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc())
                            : QDateTime::fromMSecsSinceEpoch(msecs);
}

void fail(const char* what, const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", what, text.toUtf8().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 6)
        return 0;
    const QDateTime when = time_of(data);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 6), static_cast<qsizetype>(size - 6));

    const QString expanded = velqa::expand_watermark_text(text, when);
    if (expanded.size() > kGrowth * text.size() + kGrowth)
        fail("expansion grew past its bound", text);
    if (!text.contains(QLatin1Char('$')) && expanded != text)
        fail("a text without fields changed", text);

    QString escaped = text;
    escaped.replace(QLatin1Char('$'), QStringLiteral("$$"));
    if (velqa::expand_watermark_text(escaped, when) != text)
        fail("doubled dollars did not read back", text);
    return 0;
}
