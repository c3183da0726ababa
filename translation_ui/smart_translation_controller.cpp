#include "translation_ui/smart_translation_controller.h"

#include "core/code_points.h"
#include "core/logger.h"
#include "platform/integration.h"
#include "platform/selection_copy.h"
#include "platform/window_system.h"
#include "settings/tool_settings_manager.h"
#include "translation_ui/translation_manager.h"

#include <QClipboard>
#include <QCursor>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace velqa {

namespace {

const QString kTag = QStringLiteral("Translation");
constexpr int kCopyDelayMs = 55, kReadDelayMs = 120, kProbeTimeoutMs = 500, kReleasePollMs = 15;
// Within the probe's time-out, counted from the copy delay.
constexpr std::chrono::milliseconds kSelectionReadTimeout{400};

platform::SelectionCopy& copier()
{
    return *platform::integration().selection_copy();
}

} // namespace

SmartTranslationController::SmartTranslationController(QObject* parent)
    : QObject(parent), settings_(ToolSettingsManager::instance())
{
}

SmartTranslationController::~SmartTranslationController() = default;

SelectionTranslationHotkey SmartTranslationController::hotkey()
{
    return {this, [this] { probe_selection(); }};
}

void SmartTranslationController::probe_selection()
{
    const int token = ++token_;
    pending_ = true;
    copy_sent_ = false;
    anchor_pos_ = QCursor::pos();
    log_debug({"智能翻译探测开始: token={token}", {{"token", token}}}, kTag);
    QTimer::singleShot(kCopyDelayMs, Qt::PreciseTimer, this, [this, token] { send_copy_keys(token); });
    QTimer::singleShot(kProbeTimeoutMs, Qt::PreciseTimer, this, [this, token] { on_probe_timeout(token); });
}

void SmartTranslationController::send_copy_keys(int token)
{
    if (!is_current(token))
        return;
    if (copier().keeps_selection()) {
        read_kept_selection(token);
        return;
    }
    // The hotkey's keys may still be down, and with them its keyboard grab: wait them out
    // (within the probe's own time-out).
    if (copier().keys_held()) {
        QTimer::singleShot(kReleasePollMs, Qt::PreciseTimer, this, [this, token] { send_copy_keys(token); });
        return;
    }
    changes_before_copy_ = copier().clipboard_changes();
    if (!copier().send_copy_keys()) {
        fall_back_to_manual(token, "no-keystrokes");
        return;
    }
    copy_sent_ = true;
    if (monitoring())
        return;
    QTimer::singleShot(kReadDelayMs, Qt::PreciseTimer, this, [this, token] { read_clipboard_directly(token); });
}

void SmartTranslationController::read_kept_selection(int token)
{
    // The owner may be this very process, which answers only while the GUI thread runs: the
    // read waits elsewhere.
    std::shared_ptr<platform::SelectionCopy> copy = platform::integration().selection_copy();
    auto* watcher = new QFutureWatcher<std::optional<platform::SelectedText>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, token] {
        watcher->deleteLater();
        take_kept_selection(token, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([copy] { return copy->read_selection(kSelectionReadTimeout); }));
}

void SmartTranslationController::take_kept_selection(int token, const std::optional<platform::SelectedText>& selected)
{
    if (!is_current(token))
        return;
    // Only the window in front holding the selection proves that it is what the user sees
    // selected; a password manager's selection never goes to a translation service.
    const platform::NativeWindow front = platform::integration().window_system()->active_window();
    if (!selected || selected->window == 0 || selected->window != front || selected->secret) {
        fall_back_to_manual(token, "unproven-copy");
        return;
    }
    const QString text = QString::fromStdString(selected->utf8).trimmed();
    if (text.isEmpty()) {
        fall_back_to_manual(token, "empty-selection");
        return;
    }
    pending_ = false;
    log_debug({"智能翻译获取文本成功: {char_count} 字符", {{"char_count", code_point_count(text)}}}, kTag);
    translate_captured(text);
}

bool SmartTranslationController::copy_proven() const
{
    platform::SelectionCopy& copy = copier();
    // Whatever the clipboard held before, or what another program put there, is not the copy.
    if (copy.clipboard_changes() == changes_before_copy_)
        return false;
    const auto owner = copy.clipboard_owner_process();
    const std::int64_t foreground = platform::integration().window_system()->foreground_process_id();
    if (!owner || foreground <= 0 || *owner != foreground)
        return false;
    // A password manager's copy never goes to a translation service. Read through the
    // application's own clipboard, which also answers when this process owns the clipboard.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return !data || data->data(QStringLiteral("x-kde-passwordManagerHint")) != "secret";
}

void SmartTranslationController::on_clipboard_item(const QString& content_type, const QString& content)
{
    if (!pending_ || !copy_sent_)
        return;
    const QString text = content.trimmed();
    if (content_type != QLatin1String("text") || text.isEmpty()) {
        const QString shown = content_type.isEmpty() ? QStringLiteral("unknown") : content_type;
        log_debug({"智能翻译忽略非文本内容: {content_type_display}", {{"content_type_display", shown}}}, kTag);
        fall_back_to_manual(token_, "non-text");
        return;
    }
    if (!copy_proven()) {
        fall_back_to_manual(token_, "unproven-copy");
        return;
    }
    pending_ = false;
    log_debug({"智能翻译获取文本成功: {char_count} 字符", {{"char_count", code_point_count(text)}}}, kTag);
    translate_captured(text);
}

void SmartTranslationController::read_clipboard_directly(int token)
{
    if (!is_current(token))
        return;
    if (!copy_proven()) {
        fall_back_to_manual(token, "unproven-copy");
        return;
    }
    const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard).trimmed();
    if (text.isEmpty()) {
        fall_back_to_manual(token, "empty-clipboard");
        return;
    }
    pending_ = false;
    log_debug({"剪贴板监听未启用，直接读取当前文本: {char_count} 字符", {{"char_count", code_point_count(text)}}},
              kTag);
    translate_captured(text);
}

void SmartTranslationController::on_probe_timeout(int token)
{
    if (is_current(token))
        fall_back_to_manual(token, "timeout");
}

void SmartTranslationController::translate_captured(const QString& text)
{
    TranslationManager::instance()->translate_in_popup(text, anchor_pos_, settings_->translation_options());
}

void SmartTranslationController::fall_back_to_manual(int token, const char* reason)
{
    if (!is_current(token))
        return;
    pending_ = false;
    log_debug({"智能翻译转入小窗手动输入: {reason}", {{"reason", QString::fromLatin1(reason)}}}, kTag);
    TranslationManager::instance()->open_popup_for_input(anchor_pos_, settings_->translation_options());
}

void SmartTranslationController::translate_selection(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    ++token_;
    pending_ = false;
    copy_sent_ = false;
    anchor_pos_ = QCursor::pos();
    log_debug({"外部选区直接翻译: {char_count} 字符", {{"char_count", code_point_count(trimmed)}}}, kTag);
    TranslationManager::instance()->translate_in_popup(trimmed, anchor_pos_, settings_->translation_options());
}

} // namespace velqa
