/*
 * Runs translations in background threads and brings each answer to the window that should show
 * it, either the compact popup or the full dialog. A request passes from an entry point through
 * cancel_current and start_translation to a worker, and returns through on_worker_result and
 * deliver_result. Screenshot text takes a detour through a recognition thread before it joins the
 * same path. request_seq_ and current_worker_ decide which answer still counts, and request_modes_
 * remembers which window asked for it. Replaced threads are cancelled and left to end by
 * themselves; stop_threads is the one place that waits for them.
 */
#include "translation_ui/translation_manager.h"

#include "core/code_points.h"
#include "core/logger.h"
#include "core/window_helpers.h"
#include "core/worker_stops.h"
#include "settings/tool_settings_manager.h"
#include "translation/language_codes.h"
#include "translation/translation_worker.h"
#include "translation_ui/source_edit.h"
#include "translation_ui/translation_dialog.h"
#include "translation_ui/translation_popup.h"
#include "ui/i18n.h"
#include "ui/kit/text_edit.h"
#include "ui/ui_theme_manager.h"
#include "ui/ui_theme_tokens.h"

#include <QElapsedTimer>
#include <QTimer>

#include <mutex>

namespace velqa {

namespace {

const QString kTranslationManagerTag = QStringLiteral("Translation");
// Must stay the same context as in the QT_TRANSLATE_NOOP entries below: backend_name looks the
// provider names up under it at run time.
constexpr const char* kTranslationManagerContext = "TranslationDialog";
constexpr int kRequestTimeoutSeconds = 10;
// What a cancelled request or recognition gets to end when the process is ended from outside.
constexpr int TRANSLATION_EXIT_STOP_MS = 3000;
TranslationManager* g_manager = nullptr;

// The built-in providers' display names, which the engine badge shows translated.
[[maybe_unused]] const char* const kProviderNames[] = {
    QT_TRANSLATE_NOOP("TranslationDialog", "DeepL API"),    QT_TRANSLATE_NOOP("TranslationDialog", "Amazon"),
    QT_TRANSLATE_NOOP("TranslationDialog", "Google"),       QT_TRANSLATE_NOOP("TranslationDialog", "Azure"),
    QT_TRANSLATE_NOOP("TranslationDialog", "Baidu"),        QT_TRANSLATE_NOOP("TranslationDialog", "Tencent"),
    QT_TRANSLATE_NOOP("TranslationDialog", "Volcengine"),   QT_TRANSLATE_NOOP("TranslationDialog", "Youdao"),
    QT_TRANSLATE_NOOP("TranslationDialog", "DeepSeek"),     QT_TRANSLATE_NOOP("TranslationDialog", "Custom LLM-1"),
    QT_TRANSLATE_NOOP("TranslationDialog", "Custom LLM-2"), QT_TRANSLATE_NOOP("TranslationDialog", "Custom LLM-3"),
};

QString translation_manager_t(const char* text)
{
    return velqa::tr(text, kTranslationManagerContext);
}

} // namespace

TranslationManager* TranslationManager::instance()
{
    if (!g_manager) {
        g_manager = new TranslationManager();
        // Its network and recognition threads end before an exit() past the program's own end
        // destroys what they use.
        static std::once_flag registered;
        // Registered once per process even if shutdown deletes the manager and instance() makes
        // another. The stop function reads g_manager when it is called, so it acts on the manager
        // of that moment and reports success when there is none.
        std::call_once(registered, [] {
            add_worker_stop("translation", [] {
                return !g_manager || g_manager->stop_threads(TRANSLATION_EXIT_STOP_MS, TRANSLATION_EXIT_STOP_MS);
            });
        });
    }
    return g_manager;
}

// Lets a caller ask for the manager without creating it, which instance() would do.
bool TranslationManager::has_instance()
{
    return g_manager != nullptr;
}

void TranslationManager::shutdown()
{
    if (!g_manager)
        return;
    // Has to come before the delete, since it closes the windows and waits for the threads. With
    // no worker limit given, stop_threads derives one from the running requests; recognition gets
    // 3000 ms.
    g_manager->cleanup(std::nullopt, 3000);
    delete g_manager;
    g_manager = nullptr;
    log_debug("TranslationManager 已清理", kTranslationManagerTag);
}

// Without a service passed in, the manager builds its own through make_translation_service. An
// object made directly here does not become the one instance() returns.
TranslationManager::TranslationManager(std::shared_ptr<TranslationService> service, QObject* parent)
    : QObject(parent), service_(service ? std::move(service) : make_translation_service())
{
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, &TranslationManager::on_theme_changed);
    log_debug("TranslationManager 已初始化", kTranslationManagerTag);
}

TranslationManager::~TranslationManager()
{
    // Another manager may exist beside the shared one, so the global is cleared only by the object
    // it points to.
    if (g_manager == this)
        g_manager = nullptr;
}

TranslationDialog* TranslationManager::dialog() const
{
    return dialog_;
}

TranslationPopup* TranslationManager::popup() const
{
    return popup_;
}

// Hides the window of the other mode but keeps it, so show_dialog and ensure_popup can use it
// again. The mode is also what on_popup_input_changed and on_dialog_destroyed check before they
// cancel anything.
void TranslationManager::set_window_mode(const QString& mode)
{
    window_mode_ = mode;
    if (mode == QLatin1String("dialog") && popup_)
        popup_->hide();
    else if (mode == QLatin1String("compact") && dialog_)
        dialog_->hide();
}

// Makes the current request stale and asks its worker to stop. Raising the number is what
// guarantees that a late answer is ignored: with request 4 running, the cancel moves request_seq_
// to 5 and the next start to 6, so an answer carrying 4 fails the check in on_worker_result.
void TranslationManager::cancel_current()
{
    request_modes_.remove(request_seq_);
    ++request_seq_;
    // The worker leaves current_worker_ but stays in workers_ until its thread finishes, so
    // stop_threads can still find it and wait for it.
    TranslationWorker* old = std::exchange(current_worker_, nullptr);
    // Never waited for here: it ends on its own and is deleted when its thread finishes.
    if (old && old->isRunning())
        old->cancel();
}

// Both windows report a cancel here. The dropped request never reaches deliver_result, so
// translation_finished is not emitted for it.
void TranslationManager::cancel_by_user()
{
    log_info("翻译已由用户取消", kTranslationManagerTag);
    cancel_current();
}

void TranslationManager::apply_api_key_option(const QVariantMap& options)
{
    // A missing entry keeps the key from an earlier call, while an entry that is present but empty
    // replaces it. api_key_given_ records that difference for provider_overrides.
    if (options.contains("api_key")) {
        api_key_given_ = true;
        api_key_ = options.value("api_key").toString();
    }
}

// Options that are absent leave the values of earlier calls in force, so these settings carry over
// from one request to the next.
void TranslationManager::apply_option_overrides(const QVariantMap& options)
{
    if (options.contains("use_pro"))
        use_pro_ = options.value("use_pro").toBool();
    if (options.contains("split_sentences"))
        split_sentences_ = options.value("split_sentences").toString();
    if (options.contains("preserve_formatting"))
        preserve_formatting_ = options.value("preserve_formatting").toBool();
}

// The key and the use_pro flag apply to the "deepl" provider alone; for another active provider
// the result is empty. A key that was explicitly given as empty is still passed on. The name, the
// configured check and the worker all use this, so they judge the same settings.
ProviderConfig TranslationManager::provider_overrides() const
{
    if (service_->active_provider_id() != QLatin1String("deepl") || (!api_key_given_ && api_key_.isEmpty()))
        return {};
    return {{"api_key", api_key_}, {"use_pro", use_pro_}};
}

QString TranslationManager::backend_name() const
{
    try {
        return service_->provider_label([](const QString& name) { return velqa::tr(name, kTranslationManagerContext); },
                                        {}, provider_overrides());
    } catch (const std::invalid_argument&) {
        return translation_manager_t("Engine not configured");
    }
}

bool TranslationManager::is_backend_configured() const
{
    return service_->is_configured({}, provider_overrides());
}

// Starts one worker and makes it the current one. Raising request_seq_ outdates earlier requests
// but stops no thread, which is the work of cancel_current. The configured check is left to the
// callers too.
void TranslationManager::start_translation(const QString& text, const QString& target_lang,
                                           const std::optional<QString>& source_lang, const QString& mode)
{
    log_info({"调用翻译引擎 {provider_name}: target={target_lang}, preserve_formatting={preserve_formatting}",
              {{"provider_name", backend_name()},
               {"target_lang", target_lang},
               {"preserve_formatting", preserve_formatting_}}},
             kTranslationManagerTag);
    const int id = ++request_seq_;
    request_modes_.insert(id, mode);
    const TranslationRequest request =
        make_translation_request(text, target_lang, source_lang, preserve_formatting_, kRequestTimeoutSeconds,
                                 {{"split_sentences", split_sentences_}});
    auto* worker = new TranslationWorker(*service_, request, QString(), provider_overrides());
    current_worker_ = worker;
    workers_.insert(worker);
    // The id is captured by value, so the answer carries the number its request had at the start,
    // however far request_seq_ has moved since. With this as context, the handlers run in the
    // manager's thread and not in the worker's.
    connect(worker, &TranslationWorker::finished_signal, this,
            [this, worker, id](const TranslationResult& result) { on_worker_result(worker, id, result); });
    connect(worker, &QThread::finished, this, [this, worker] { on_worker_thread_finished(worker); });
    worker->start();
}

void TranslationManager::on_worker_result(TranslationWorker* worker, int id, const TranslationResult& result)
{
    // Stale answers end here without touching a window or emitting translation_finished. Their
    // mode entry is removed so that request_modes_ does not grow.
    if (id != request_seq_ || worker != current_worker_) {
        request_modes_.remove(id);
        log_debug("忽略已被新请求替代的翻译结果", kTranslationManagerTag);
        return;
    }
    // Read at delivery and not at the start, because on_open_full may have redirected the request
    // meanwhile. take() also removes the entry; window_mode_ stands in when there is none.
    const QString mode = request_modes_.contains(id) ? request_modes_.take(id) : window_mode_;
    deliver_result(result.success, result.text, result.error, result.detected_lang, mode);
}

// Shows the answer only in the window named by mode, and only if that window still exists.
// translation_finished is emitted in either case, so listeners hear of the result even when
// nothing could display it.
void TranslationManager::deliver_result(bool success, const QString& text, const QString& error,
                                        const QString& detected, const QString& mode)
{
    log_debug({"翻译完成: success={success}, detected_lang={detected_lang}",
               {{"success", success}, {"detected_lang", detected}}},
              kTranslationManagerTag);
    if (mode == QLatin1String("compact") && popup_) {
        if (success)
            popup_->show_translation(text, detected);
        else
            popup_->show_error(error.isEmpty() ? translation_manager_t("Translation failed") : error);
    } else if (mode == QLatin1String("dialog") && dialog_) {
        dialog_->apply_result(success, text, error, detected);
    }
    emit translation_finished(success, text, error);
}

void TranslationManager::on_worker_thread_finished(TranslationWorker* worker)
{
    workers_.remove(worker);
    // A replaced worker must not clear the pointer to its successor, hence the comparison.
    if (current_worker_ == worker)
        current_worker_ = nullptr;
    worker->deleteLater();
}

QString TranslationManager::theme_mode()
{
    return theme_tokens().mode == 2 ? QStringLiteral("dark") : QStringLiteral("light");
}

void TranslationManager::present_dialog()
{
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

// Reuses the open window or creates one. A reused window keeps its own target menu, because
// target_lang is used only for a new one; callers that care read target_language() afterwards.
void TranslationManager::show_dialog(const QString& text, std::optional<QPoint> anchor, const QString& source_lang,
                                     const QString& target_lang)
{
    const QString source = source_lang.isEmpty() ? QStringLiteral("auto") : source_lang;
    if (dialog_) {
        log_debug("复用现有翻译窗口", kTranslationManagerTag);
        dialog_->set_source(text, {}, source);
        // Needed for the reused window only: a new TranslationLoadingDialog enters the loading
        // state itself when it has text.
        if (!text.trimmed().isEmpty())
            dialog_->start_loading();
        dialog_->set_backend(backend_name(), is_backend_configured());
        present_dialog();
        return;
    }
    log_debug("创建新翻译窗口", kTranslationManagerTag);
    dialog_ = new TranslationLoadingDialog(text, nullptr, anchor, source, target_lang);
    dialog_->apply_theme(theme_mode());
    // The window deletes itself when closed, and this connection is how the manager learns that
    // dialog_ is gone.
    connect(dialog_, &QObject::destroyed, this, &TranslationManager::on_dialog_destroyed);
    connect(dialog_, &TranslationDialog::translate_requested, this, &TranslationManager::on_dialog_translate);
    connect(dialog_, &TranslationDialog::cancel_requested, this, &TranslationManager::cancel_by_user);
    dialog_->set_backend(backend_name(), is_backend_configured());
    dialog_->show();
}

void TranslationManager::apply_request_options(const QVariantMap& options)
{
    apply_api_key_option(options);
    apply_option_overrides(options);
    // Unlike the other options, the target language does not carry over: without an entry it goes
    // back to "ZH".
    current_target_lang_ = options.value("target_lang", QStringLiteral("ZH")).toString();
}

// Opens the full window and translates at once, or waits for input when the text is blank. The old
// request is cancelled before the window is filled, so its answer cannot land over the new text.
// Without a configured engine the window shows the error, and neither translation_started nor
// translation_finished is emitted.
void TranslationManager::translate_text(const QString& text, std::optional<QPoint> anchor, const QVariantMap& options)
{
    apply_request_options(options);
    QString target = current_target_lang_;
    const QString source = options.value("source_lang").toString();
    cancel_current();
    set_window_mode(QStringLiteral("dialog"));
    show_dialog(text, anchor, source, target);
    const bool configured = is_backend_configured();
    if (!text.trimmed().isEmpty()) {
        if (!configured) {
            log_error("翻译引擎未配置", kTranslationManagerTag);
            if (dialog_)
                dialog_->show_error(translation_manager_t("API key not configured"));
            return;
        }
        // Lengths only: the text may be anything the user selected.
        log_info({"开始翻译: {char_count} 个字符", {{"char_count", code_point_count(text)}}}, kTranslationManagerTag);
        emit translation_started(text);
        // The window's menu wins over the options. If a reused window stands on "EN" and the
        // options say "ZH", the text is translated to "EN", which agrees with what the user sees.
        if (dialog_ && !dialog_->target_language().isEmpty())
            target = dialog_->target_language();
        start_translation(text, target, source.isEmpty() ? std::nullopt : std::optional(source),
                          QStringLiteral("dialog"));
        return;
    }
    log_info("打开翻译窗口（待用户输入）", kTranslationManagerTag);
    if (!dialog_)
        return;
    // Nothing was asked yet: a missing key is told when the user asks for a translation.
    dialog_->target_edit->clear();
    present_dialog();
    QPointer<TranslationDialog> window = dialog_;
    // Focus is set once control is back in the event loop, after the window has been shown and
    // activated. The guarded pointer covers a window closed in between.
    QTimer::singleShot(0, this, [window] {
        if (window)
            window->source_edit->setFocus(Qt::OtherFocusReason);
    });
}

// Translates a selection in the popup. Blank text goes to the full window instead, where the user
// can type. The text is trimmed first, so the display, the character count and the request all use
// the same string.
void TranslationManager::translate_in_popup(const QString& text, std::optional<QPoint> anchor,
                                            const QVariantMap& options)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        translate_text(text, anchor, options);
        return;
    }
    apply_request_options(options);
    const QString source = options.value("source_lang").toString();
    cancel_current();
    set_window_mode(QStringLiteral("compact"));
    show_popup(trimmed, anchor, false);
    if (!is_backend_configured()) {
        popup_->show_error(translation_manager_t("API key not configured"));
        return;
    }
    // Lengths only: the selection may hold anything.
    log_info({"开始划词翻译: {char_count} 个字符", {{"char_count", code_point_count(trimmed)}}},
             kTranslationManagerTag);
    emit translation_started(trimmed);
    start_translation(trimmed, current_target_lang_, source.isEmpty() ? std::nullopt : std::optional(source),
                      QStringLiteral("compact"));
}

void TranslationManager::open_popup_for_input(std::optional<QPoint> anchor, const QVariantMap& options)
{
    apply_request_options(options);
    cancel_current();
    set_window_mode(QStringLiteral("compact"));
    // Nothing was asked yet: typing tells a missing key (TranslationPopup::on_source_edited).
    show_popup(QString(), anchor, true);
}

// The popup is reused between requests, so language and engine badge are refreshed on each
// showing, before it appears.
void TranslationManager::show_popup(const QString& text, std::optional<QPoint> anchor, bool activate)
{
    TranslationPopup* popup = ensure_popup();
    popup->set_target_language(current_target_lang_);
    popup->set_backend(backend_name(), is_backend_configured());
    popup->show_at(text, anchor, activate);
}

// Creates the popup on first use and connects it once; later calls return the same object. It
// lasts until close_popup_window, after which the next call builds and connects a new one.
TranslationPopup* TranslationManager::ensure_popup()
{
    if (popup_)
        return popup_;
    popup_ = new TranslationPopup();
    popup_->apply_theme(theme_mode());
    connect(popup_, &TranslationPopup::open_full_requested, this, &TranslationManager::on_open_full);
    connect(popup_, &TranslationPopup::manual_input_changed, this, &TranslationManager::on_popup_input_changed);
    connect(popup_, &TranslationPopup::manual_translate_requested, this, &TranslationManager::on_popup_translate);
    connect(popup_, &TranslationPopup::target_lang_changed, this, &TranslationManager::on_popup_target_changed);
    connect(popup_, &TranslationPopup::cancel_requested, this, &TranslationManager::cancel_by_user);
    popup_->set_target_language(current_target_lang_);
    return popup_;
}

// Translates what was typed in the popup, with the source language left to detection. Blank input
// returns before cancel_current, so it does not disturb a running request.
void TranslationManager::on_popup_translate(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    cancel_current();
    set_window_mode(QStringLiteral("compact"));
    if (!is_backend_configured()) {
        if (popup_)
            popup_->show_error(translation_manager_t("API key not configured"));
        return;
    }
    log_info({"开始小窗输入翻译: {char_count} 个字符", {{"char_count", code_point_count(trimmed)}}},
             kTranslationManagerTag);
    emit translation_started(trimmed);
    start_translation(trimmed, popup_ ? popup_->target_lang() : current_target_lang_, QStringLiteral("auto"),
                      QStringLiteral("compact"));
}

void TranslationManager::on_popup_input_changed()
{
    // Edited text makes the pending answer obsolete. The mode check protects a request that now
    // belongs to the full window, for instance after on_open_full moved it there.
    if (window_mode_ == QLatin1String("compact") && current_worker_)
        cancel_current();
}

// Remembers the choice for later requests and stores it in the settings. It starts no translation
// itself.
void TranslationManager::on_popup_target_changed(const QString& language)
{
    current_target_lang_ = language;
    const QString path = QStringLiteral("app/translation_target_lang");
    ToolSettingsManager::instance()->store_for_path(path)->setValue(path, language);
    log_debug({"小窗目标语言已更新: {new_lang}", {{"new_lang", language}}}, kTranslationManagerTag);
}

// Moves the popup's content to the full window. What is already known decides what is shown, in
// this order: translation, error, a request still running, nothing.
void TranslationManager::on_open_full(const QString& text, const QString& translation, const QString& error)
{
    set_window_mode(QStringLiteral("dialog"));
    const bool running = current_worker_ && current_worker_->isRunning();
    // The answer still on its way goes to the window the user moved to.
    if (running)
        request_modes_.insert(request_seq_, QStringLiteral("dialog"));
    show_dialog(text, std::nullopt, QStringLiteral("auto"), ToolSettingsManager::instance()->translation_target_lang());
    if (!dialog_)
        return;
    // Must follow show_dialog, which puts a reused or new window with text into the loading state;
    // a finished translation or error set earlier would be overwritten.
    if (!translation.isEmpty())
        dialog_->show_translation(translation);
    else if (!error.isEmpty())
        dialog_->show_error(error);
    else if (running)
        dialog_->start_loading();
    else
        dialog_->target_edit->clear();
    present_dialog();
}

void TranslationManager::close_popup_window()
{
    if (!popup_)
        return;
    popup_->close();
    popup_->deleteLater();
    popup_ = nullptr;
}

// Handles the "Translate" button of the full window. Both refusals come before cancel_current, so
// a request that is turned down replaces nothing.
void TranslationManager::on_dialog_translate(const QString& text, const QString& source_lang,
                                             const QString& target_lang)
{
    set_window_mode(QStringLiteral("dialog"));
    if (!is_backend_configured()) {
        dialog_->show_error(translation_manager_t("API key not configured"));
        return;
    }
    if (text.trimmed().isEmpty()) {
        dialog_->show_error(translation_manager_t("Please enter text to translate"));
        return;
    }
    log_debug({"翻译请求: -> {target_lang}", {{"target_lang", target_lang}}}, kTranslationManagerTag);
    cancel_current();
    start_translation(text, target_lang, source_lang, QStringLiteral("dialog"));
}

void TranslationManager::on_dialog_destroyed()
{
    log_debug("翻译窗口已关闭，清理资源", kTranslationManagerTag);
    dialog_ = nullptr;
    // Closing a full window that was only hidden behind the popup must not end the popup's
    // request, so the mode is checked first.
    if (window_mode_ == QLatin1String("dialog"))
        cancel_current();
}

void TranslationManager::translate_image(const QPixmap& pixmap, const QVariantMap& options)
{
    open_for_ocr(std::nullopt, options);
    pending_pixmap_ = pixmap;
    start_ocr(pixmap);
}

// Prepares the full window for text that is still being recognized. The source box shows a notice
// and stays disabled until on_ocr_finished fills it. The language goes to ocr_target_lang_, which
// leaves current_target_lang_, used by the popup, unchanged.
void TranslationManager::open_for_ocr(std::optional<QPoint> anchor, const QVariantMap& options)
{
    apply_api_key_option(options);
    apply_option_overrides(options);
    ocr_target_lang_ = options.value("target_lang", QStringLiteral("ZH")).toString();
    cancel_current();
    set_window_mode(QStringLiteral("dialog"));
    log_info("OCR 翻译模式：显示窗口并等待识别结果", kTranslationManagerTag);
    show_dialog(QString(), anchor, QStringLiteral("auto"), ocr_target_lang_);
    if (dialog_) {
        dialog_->source_edit->setPlainText(velqa::tr("Recognizing...", "TranslationLoadingDialog"));
        dialog_->source_edit->setEnabled(false);
    }
}

void TranslationManager::start_ocr(const QPixmap& pixmap)
{
    if (pixmap.isNull()) {
        log_debug("传入 pixmap 为空，跳过OCR", kTranslationManagerTag);
        return;
    }
    // QPixmap belongs to the GUI thread, so the conversion happens here; copy() gives the
    // recognition thread pixels of its own.
    QImage image = pixmap.toImage().copy();
    if (image.isNull()) {
        log_debug("QImage 转换失败，跳过OCR", kTranslationManagerTag);
        return;
    }
    if (ocr_thread_ && ocr_thread_->isRunning()) {
        ocr_thread_->cancelled.store(true);
        // Only the result signal is cut. The finished connection to deleteLater stays, so the
        // replaced thread object still deletes itself when it ends.
        disconnect(ocr_thread_, &TranslationOcrThread::finished_signal, nullptr, nullptr);
    }
    auto* thread = new TranslationOcrThread(std::move(image), recognizer_);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &TranslationOcrThread::finished_signal, this, [this, thread](bool success, const QString& text) {
        // A signal already queued when the older thread was disconnected still arrives: only
        // the newest screenshot's text is shown and translated.
        if (thread != ocr_thread_) {
            log_debug("忽略过期的 OCR 结果", kTranslationManagerTag);
            return;
        }
        on_ocr_finished(success, text);
    });
    ocr_thread_ = thread;
    thread->start();
    log_debug("OCR线程已启动", kTranslationManagerTag);
}

void TranslationManager::on_ocr_finished(bool success, const QString& text)
{
    log_debug({"OCR完成: success={success}, result_len={result_len}",
               {{"success", success}, {"result_len", code_point_count(text)}}},
              kTranslationManagerTag);
    // The screenshot is let go before the memory trim is scheduled, as it is no longer needed
    // whatever the outcome.
    pending_pixmap_ = QPixmap();
    schedule_working_set_trim(1500);
    if (!dialog_) {
        log_debug("翻译窗口已关闭，忽略OCR结果", kTranslationManagerTag);
        return;
    }
    dialog_->source_edit->setEnabled(true);
    if (success && !text.isEmpty()) {
        dialog_->source_edit->setPlainText(text);
        log_info({"OCR识别成功: {result_len} 个字符", {{"result_len", code_point_count(text)}}},
                 kTranslationManagerTag);
        // The user may have changed the menu while recognition ran, so its present value is
        // preferred to the language given at the start.
        const QString chosen = dialog_->target_language();
        start_translation(text, chosen.isEmpty() ? ocr_target_lang_ : chosen, QStringLiteral("auto"),
                          QStringLiteral("dialog"));
        return;
    }
    dialog_->source_edit->clear();
    // On failure the text is the reason and is shown as a placeholder, which leaves the box empty
    // for typing. A recognition that succeeds with no text ends here as well and shows
    // "Recognition failed".
    dialog_->source_edit->setPlaceholderText(text.isEmpty() ? translation_manager_t("Recognition failed") : text);
    log_error({"OCR识别失败: {result}", {{"result", text}}}, kTranslationManagerTag);
}

void TranslationManager::set_target_lang(const QString& language)
{
    current_target_lang_ = language;
    if (popup_)
        popup_->set_target_language(language);
    if (dialog_)
        dialog_->set_target_language(language);
}

// Since the dialog is disconnected first, on_dialog_destroyed will not run for it; dialog_ is
// therefore cleared and the request cancelled by hand.
void TranslationManager::close_windows()
{
    if (dialog_) {
        // Its destruction comes later and must not forget or cancel what replaces it.
        disconnect(dialog_, nullptr, this, nullptr);
        dialog_->close();
        dialog_ = nullptr;
    }
    close_popup_window();
    cancel_current();
}

void TranslationManager::on_theme_changed(const UIThemeTokens& tokens)
{
    const QString mode = tokens.mode == 2 ? QStringLiteral("dark") : QStringLiteral("light");
    if (dialog_)
        dialog_->apply_theme(mode);
    if (popup_)
        popup_->apply_theme(mode);
}

// Windows go first, so no button can start a request while stop_threads waits.
void TranslationManager::cleanup(std::optional<int> worker_wait_ms, int recognition_wait_ms)
{
    close_windows();
    stop_threads(worker_wait_ms, recognition_wait_ms);
}

// Cancels the running threads and waits a limited time for them. Returns false if one is still
// running at the end; such a thread is logged, not terminated. Workers and recognition have
// separate limits, so two limits of 3000 ms can add up to about 6000 ms.
bool TranslationManager::stop_threads(std::optional<int> worker_wait_ms, int recognition_wait_ms)
{
    bool all_ended = true;
    // Every worker is told to stop before the first wait, so they all wind down at the same time.
    for (QThread* thread : std::as_const(workers_)) {
        if (thread->isRunning())
            static_cast<TranslationWorker*>(thread)->cancel();
    }
    int budget = 0;
    if (worker_wait_ms) {
        budget = *worker_wait_ms;
    } else {
        int largest = 0;
        for (QThread* thread : std::as_const(workers_)) {
            if (thread->isRunning())
                largest = std::max(largest, static_cast<TranslationWorker*>(thread)->timeout_ms());
        }
        // The slowest running request sets the limit, plus a second to finish. Timeouts of 10000
        // and 8000 ms give 11000 ms; with no running worker the limit is 0.
        budget = largest > 0 ? largest + 1000 : 0;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    for (QThread* thread : std::as_const(workers_)) {
        if (!thread->isRunning())
            continue;
        // The limit is shared and not granted per worker: if the first of two takes 4000 of 11000
        // ms, the second has 7000 left. Once it is used up, the remaining workers are only
        // checked.
        const qint64 remaining = std::max<qint64>(0, budget - elapsed.elapsed());
        if (remaining > 0)
            thread->wait(QDeadlineTimer(remaining));
        if (thread->isRunning()) {
            log_warning("退出时翻译网络线程未在期限内结束", kTranslationManagerTag);
            all_ended = false;
        }
    }
    if (ocr_thread_ && ocr_thread_->isRunning()) {
        ocr_thread_->cancelled.store(true);
        ocr_thread_->wait(QDeadlineTimer(std::max(0, recognition_wait_ms)));
        if (ocr_thread_->isRunning()) {
            log_warning("退出时 OCR 线程未在期限内结束", kTranslationManagerTag);
            all_ended = false;
        }
    }
    return all_ended;
}

} // namespace velqa
