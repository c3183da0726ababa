#include "clipboard/history/history_filters.h"

#include "clipboard/kind_info.h"
#include "ui/i18n.h"

#include <QtGlobal>

#include <array>

namespace velqa::clipboard {

namespace {

const char* const kHistoryFiltersContext = "ClipboardWindow";

struct FilterType {
    QStringView id; // a key of the kind table; empty: no kind filter
    const char* label;
};

constexpr std::array<FilterType, 7> kFilterTypes = {{
    {QStringView(), QT_TRANSLATE_NOOP("ClipboardWindow", "All")},
    {content_kind_key(ContentKind::Text), QT_TRANSLATE_NOOP("ClipboardWindow", "Text")},
    {kSubKindUrl, QT_TRANSLATE_NOOP("ClipboardWindow", "Link")},
    {kSubKindColor, QT_TRANSLATE_NOOP("ClipboardWindow", "Color")},
    {kSubKindPath, QT_TRANSLATE_NOOP("ClipboardWindow", "Path")},
    {content_kind_key(ContentKind::Image), QT_TRANSLATE_NOOP("ClipboardWindow", "Image")},
    {content_kind_key(ContentKind::File), QT_TRANSLATE_NOOP("ClipboardWindow", "File")},
}};

bool in_menu(int index)
{
    return index >= 0 && index < int(kFilterTypes.size());
}

} // namespace

int filter_type_count()
{
    return int(kFilterTypes.size());
}

std::optional<QString> filter_type_id(int index)
{
    if (!in_menu(index) || kFilterTypes[index].id.isEmpty())
        return std::nullopt;
    return kFilterTypes[index].id.toString();
}

QString filter_type_label(int index)
{
    return tr(kFilterTypes[in_menu(index) ? index : 0].label, kHistoryFiltersContext);
}

EffectiveFilterType effective_filter_type(const std::optional<FilterRule>& group_rule, int chosen)
{
    if (!group_rule || !group_rule->kind)
        return {in_menu(chosen) ? chosen : 0, false};
    for (int index = 1; index < filter_type_count(); ++index) {
        if (*group_rule->kind == kFilterTypes[index].id)
            return {index, true};
    }
    return {0, true};
}

QString filter_type_tool_tip(bool fixed)
{
    return fixed ? tr("Fixed by this filter group", kHistoryFiltersContext) : tr("Filter Type", kHistoryFiltersContext);
}

QString date_range_text(QDate start, QDate end)
{
    const QString format = QStringLiteral("yyyy/MM/dd");
    return start.toString(format) + QLatin1Char('-') + end.toString(format);
}

std::pair<QDate, QDate> default_filter_dates(QDate today)
{
    return {today.addDays(-7), today};
}

QLocale interface_locale(const QString& language_code)
{
    if (language_code == QLatin1String("ja"))
        return QLocale(QLocale::Japanese, QLocale::Japan);
    if (language_code == QLatin1String("ko"))
        return QLocale(QLocale::Korean, QLocale::SouthKorea);
    if (language_code == QLatin1String("en"))
        return QLocale(QLocale::English, QLocale::UnitedStates);
    if (language_code == QLatin1String("zh_TW"))
        return QLocale(QLocale::Chinese, QLocale::Taiwan);
    return QLocale(QLocale::Chinese, QLocale::China);
}

SearchDelay::SearchDelay(std::function<QString()> current_text, std::function<void(const QString&)> search,
                         QObject* parent)
    : QObject(parent), current_text_(std::move(current_text)), search_(std::move(search))
{
    timer_.setSingleShot(true);
    // A coarse timer may fire a little early; the pause is a promise to the typist.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kDelayMs);
    connect(&timer_, &QTimer::timeout, this, [this] { search_(current_text_()); });
}

void SearchDelay::restart()
{
    timer_.start();
}

void SearchDelay::stop()
{
    timer_.stop();
}

} // namespace velqa::clipboard
