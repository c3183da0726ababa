#include "app/command_line.h"

#include "app/capture_hand_offs.h"

#include "core/logger.h"

#include <QDir>

#include <climits>

namespace velqa {

namespace {

const QString LOG_TAG = QStringLiteral("SingleInstance");
const QString CAPTURE_PREFIX = QStringLiteral("--capture=");

std::optional<qint64> parse_int32(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    if (!ok || value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return value;
}

std::optional<QRect> parse_region(const QString& value)
{
    const QStringList parts = value.split(u',', Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return std::nullopt;
    qint64 numbers[4];
    for (int i = 0; i < 4; ++i) {
        const auto number = parse_int32(parts[i]);
        if (!number)
            return std::nullopt;
        numbers[i] = *number;
    }
    return rect_from_origin_size(numbers[0], numbers[1], numbers[2], numbers[3]);
}

std::optional<int> parse_delay(const QString& value)
{
    bool ok = false;
    const int seconds = value.toInt(&ok, 10);
    if (!ok || seconds < 0 || seconds > MAX_CAPTURE_DELAY)
        return std::nullopt;
    return seconds;
}

// A quoted folder ending in a backslash swallows the closing quote and the options after it
// into one argument; split them back out so the loop reads them.
QString split_quoted_save_value(const QString& value, QStringList& args, qsizetype value_index)
{
    const qsizetype quote = value.indexOf(u'"');
    if (quote < 0)
        return value;
    const QStringList words = value.mid(quote + 1).split(u' ', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < words.size(); ++i)
        args.insert(value_index + 1 + i, words[i]);
    return value.left(quote);
}

QString absolute_clean_dir(const QString& value)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(value)));
}

} // namespace

void reject_capture_option(CaptureArgs& result, const QString& option)
{
    log_warning({"命令行参数 {option} 不合法，不截图", {{"option", option}}}, LOG_TAG);
    result.ok = false;
    result.rejected_option = option;
}

CaptureArgs parse_capture_args(const QStringList& arguments)
{
    CaptureArgs result;
    QStringList args = arguments; // "--save" may insert the words it recovers
    bool saw_full = false;
    bool saw_region = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString arg = args[i];
        if (arg == QLatin1String("--capture")) {
            result.requested = true;
        } else if (arg.startsWith(CAPTURE_PREFIX)) {
            result.requested = true;
            const QString action = arg.mid(CAPTURE_PREFIX.size());
            if (!capture_actions().contains(action)) {
                reject_capture_option(result, arg);
                return result;
            }
            result.capture.action = action;
        } else if (arg == QLatin1String("--full")) {
            result.requested = true;
            result.capture.area = CaptureArea::full;
            saw_full = true;
        } else if (arg == QLatin1String("--region") || arg == QLatin1String("--delay") ||
                   arg == QLatin1String("--save")) {
            result.requested = true;
            if (i + 1 >= args.size()) {
                reject_capture_option(result, arg);
                return result;
            }
            ++i;
            if (arg == QLatin1String("--region")) {
                const auto region = parse_region(args[i]);
                if (!region) {
                    reject_capture_option(result, arg);
                    return result;
                }
                result.capture.region = *region;
                result.capture.area = CaptureArea::region;
                saw_region = true;
            } else if (arg == QLatin1String("--delay")) {
                const auto delay = parse_delay(args[i]);
                if (!delay) {
                    reject_capture_option(result, arg);
                    return result;
                }
                result.capture.delay = *delay;
            } else {
                const QString value = split_quoted_save_value(args[i], args, i);
                if (value.trimmed().isEmpty()) {
                    reject_capture_option(result, arg);
                    return result;
                }
                result.capture.save_dir = absolute_clean_dir(value);
            }
        }
    }
    if (saw_full && saw_region)
        reject_capture_option(result, QStringLiteral("--full --region"));
    return result;
}

PinArgs parse_pin_args(const QStringList& args)
{
    PinArgs result;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] != QLatin1String("--pin"))
            continue;
        if (i + 1 >= args.size() || !is_valid_pin_path(args[i + 1])) {
            log_warning("--pin 后面的路径不合法，整批丢弃", LOG_TAG);
            return PinArgs{false, {}, true};
        }
        result.files.append(args[++i]);
    }
    result.has_pins = !result.files.isEmpty();
    return result;
}

bool has_pin_clipboard_arg(const QStringList& args)
{
    return args.contains(QStringLiteral("--pin-clipboard"));
}

} // namespace velqa

namespace velqa {

StartPlan plan_start(const QStringList& args)
{
    StartPlan plan;
    plan.pins = parse_pin_args(args);
    if (plan.pins.has_pins) {
        plan.kind = StartKind::pins;
        plan.request = InstanceRequest{new_uuid_string(), plan.pins.files};
        return plan;
    }
    plan.capture = parse_capture_args(args);
    const bool pin_clipboard = has_pin_clipboard_arg(args);
    if (plan.capture.ok && plan.capture.requested && pin_clipboard)
        reject_capture_option(plan.capture, QStringLiteral("--pin-clipboard"));
    if (!plan.capture.ok) {
        plan.kind = StartKind::invalid;
        plan.refusal = QStringLiteral("the option %1 is not valid").arg(plan.capture.rejected_option);
        return plan;
    }
    // A start that asked only for pins and had them all refused must not fall back to a plain
    // start: that would take over, and end, the instance the user is working with.
    // A capture whose result has no window would end in nothing: refused before it starts.
    const QString unavailable = unavailable_capture_action(plan.capture.capture.action);
    if (plan.capture.requested && !unavailable.isEmpty()) {
        plan.kind = StartKind::invalid;
        plan.refusal = unavailable;
        return plan;
    }
    if (plan.pins.rejected && !plan.capture.requested && !pin_clipboard) {
        plan.kind = StartKind::invalid;
        plan.refusal = QStringLiteral("--pin needs an absolute path of at most 32767 characters, without quotes or "
                                      "control characters; nothing was pinned");
        return plan;
    }
    if (plan.capture.requested) {
        plan.kind = plan.capture.capture.save_dir.isEmpty() ? StartKind::forwardable : StartKind::local_only;
        plan.request = InstanceRequest{new_uuid_string(), plan.capture.capture};
    } else if (pin_clipboard) {
        plan.kind = StartKind::forwardable;
        plan.request = InstanceRequest{new_uuid_string(), PinClipboardRequest{}};
    }
    return plan;
}

} // namespace velqa
