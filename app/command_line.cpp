#include "app/command_line.h"

#include "app/capture_hand_offs.h"

#include "core/global_constants.h"
#include "core/logger.h"

#include <QDir>
#include <QFileInfo>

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

void reject_capture_option(CaptureArgs& result, const QString& option, const QString& reason)
{
    log_warning({"命令行参数 {option} 不合法，不截图", {{"option", option}}}, LOG_TAG);
    result.ok = false;
    result.rejected_option = option;
    result.reason = reason;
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
                reject_capture_option(
                    result, arg,
                    QStringLiteral("%1: no such action; the actions are %2").arg(arg, capture_actions().join(u", ")));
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
                reject_capture_option(result, arg, QStringLiteral("%1 needs a value after it").arg(arg));
                return result;
            }
            ++i;
            if (arg == QLatin1String("--region")) {
                const auto region = parse_region(args[i]);
                if (!region) {
                    reject_capture_option(result, arg,
                                          QStringLiteral("--region %1: the region is x,y,width,height, four whole "
                                                         "numbers with a width and a height above 0")
                                              .arg(args[i]));
                    return result;
                }
                result.capture.region = *region;
                result.capture.area = CaptureArea::region;
                saw_region = true;
            } else if (arg == QLatin1String("--delay")) {
                const auto delay = parse_delay(args[i]);
                if (!delay) {
                    reject_capture_option(result, arg,
                                          QStringLiteral("--delay %1: the delay is a whole number of seconds from 0 "
                                                         "to %2")
                                              .arg(args[i])
                                              .arg(MAX_CAPTURE_DELAY));
                    return result;
                }
                result.capture.delay = *delay;
            } else {
                const QString value = split_quoted_save_value(args[i], args, i);
                if (value.trimmed().isEmpty()) {
                    reject_capture_option(result, arg, QStringLiteral("--save needs a folder, not a blank value"));
                    return result;
                }
                result.capture.save_dir = absolute_clean_dir(value);
            }
        }
    }
    if (saw_full && saw_region)
        reject_capture_option(result, QStringLiteral("--full --region"),
                              QStringLiteral("--full and --region cannot be combined: --full captures the whole "
                                             "screen, --region one rectangle of it"));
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

QString command_line_usage()
{
    return QStringLiteral(
        "velqa                                      # starts velqa in the tray (a running one is replaced)\n"
        "velqa --capture                            # opens the editor; with --full or --region it copies\n"
        "velqa --capture=edit                       # the editor opens as from the hotkey\n"
        "velqa --capture=copy                       # choose a region; it is copied at once\n"
        "velqa --capture=pin                        # choose a region; it is pinned at once\n"
        "velqa --capture=copy_pin                   # choose a region; copied and pinned\n"
        "velqa --capture=quick_save                 # choose a region; saved into the capture folder\n"
        "velqa --capture=ocr                        # choose a region; its text opens in the recognition window\n"
        "velqa --capture=translate                  # choose a region; its text is recognised and translated\n"
        "velqa --capture=scan_code                  # choose a region; the QR codes and barcodes in it are read\n"
        "velqa --capture=long_screenshot            # choose a region, then scroll: the long screenshot\n"
        "velqa --capture=record                     # choose a region, then the GIF / MP4 recorder\n"
        "velqa --capture=pin --region 100,100,640,480   # x,y,width,height in desktop pixels, no editor\n"
        "velqa --capture=copy_pin --full            # the whole screen under the pointer, copied and pinned\n"
        "velqa --capture=quick_save --full --save ~/shots   # this one capture goes into ~/shots\n"
        "velqa --capture=edit --delay 5             # waits 5 seconds first (0 to 60)\n"
        "velqa --pin /home/me/picture.png           # pins an image file (absolute path; repeat --pin for more)\n"
        "velqa --pin-clipboard                      # pins what is on the clipboard\n"
        "velqa --help                               # prints these lines\n"
        "velqa --version                            # prints the version\n");
}

QString first_unknown_argument(const QStringList& arguments)
{
    static const QStringList flags = {QStringLiteral("--capture"), QStringLiteral("--full"),
                                      QStringLiteral("--pin-clipboard"), QStringLiteral("--help"),
                                      QStringLiteral("--version")};
    static const QStringList with_value = {QStringLiteral("--region"), QStringLiteral("--delay"),
                                           QStringLiteral("--save"), QStringLiteral("--pin")};
    QStringList args = arguments; // a quoted "--save" value may hold further options
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (flags.contains(arg) || arg.startsWith(CAPTURE_PREFIX))
            continue;
        if (!with_value.contains(arg))
            return arg;
        if (i + 1 < args.size() && arg == QLatin1String("--save"))
            split_quoted_save_value(args[i + 1], args, i + 1);
        ++i; // its value, whatever it reads; the option's own parser judges it
    }
    return {};
}

std::optional<TerminalAnswer> answer_on_terminal(const QStringList& args)
{
    const QString unknown = first_unknown_argument(args);
    if (!unknown.isEmpty())
        return TerminalAnswer{
            INVALID_ARGUMENTS_EXIT_CODE,
            {},
            QStringLiteral("velqa: unknown argument \"%1\"; velqa --help lists the options\n").arg(unknown)};
    if (args.contains(QStringLiteral("--help")))
        return TerminalAnswer{0, command_line_usage(), {}};
    if (args.contains(QStringLiteral("--version")))
        return TerminalAnswer{0, QStringLiteral("velqa %1\n").arg(APP_VERSION), {}};
    return std::nullopt;
}

namespace {

// The first capture option as written, for a refusal that names the pair.
QString first_capture_option(const QStringList& args)
{
    static const QStringList options = {QStringLiteral("--capture"), QStringLiteral("--full"),
                                        QStringLiteral("--region"), QStringLiteral("--delay"),
                                        QStringLiteral("--save")};
    for (const QString& arg : args) {
        if (options.contains(arg) || arg.startsWith(CAPTURE_PREFIX))
            return arg;
    }
    return QStringLiteral("--capture");
}

} // namespace

QString missing_pin_refusal(const StartPlan& plan)
{
    if (plan.kind != StartKind::pins)
        return {};
    for (const QString& file : plan.pins.files) {
        if (!QFileInfo(file).isFile())
            return QStringLiteral("--pin %1: no such image file; nothing was pinned").arg(file);
    }
    return {};
}

QString off_desktop_refusal(const StartPlan& plan, const QRect& desktop)
{
    if (plan.kind == StartKind::pins || plan.kind == StartKind::invalid || !plan.capture.requested ||
        plan.capture.capture.area != CaptureArea::region)
        return {};
    const QRect on_desktop = plan.capture.capture.region.intersected(desktop);
    if (on_desktop.width() >= 2 && on_desktop.height() >= 2)
        return {};
    return QStringLiteral("the capture area is not on any screen; nothing was captured");
}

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
    if (plan.capture.ok && plan.capture.requested && pin_clipboard) {
        // Each option is right on its own: it is the pair that is refused.
        const QString pair = first_capture_option(args) + QStringLiteral(" --pin-clipboard");
        reject_capture_option(
            plan.capture, pair,
            QStringLiteral("%1: a capture and a pin of the clipboard cannot be asked for together").arg(pair));
        plan.kind = StartKind::invalid;
        plan.refusal = plan.capture.reason;
        return plan;
    }
    if (!plan.capture.ok) {
        plan.kind = StartKind::invalid;
        plan.refusal = plan.capture.reason;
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
