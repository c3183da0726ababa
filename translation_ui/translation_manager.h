#pragma once
// The one entry into text and screenshot translation: it owns the translation window, runs
// each request on a worker thread of its own through the shared translation service, drops
// results a newer request has superseded, recognises screenshots before translating them, and
// at exit stops its threads within bounded waits. A process-wide object on the GUI thread.

#include "translation/translation_service.h"
#include "translation_ui/translation_ocr_thread.h"

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QVariantMap>

#include <memory>
#include <optional>

class QThread;

namespace velqa {

class TranslationDialog;
class TranslationPopup;
class TranslationWorker;
struct TranslationResult;
struct UIThemeTokens;

class TranslationManager : public QObject {
    Q_OBJECT
  public:
    static TranslationManager* instance();
    static bool has_instance();
    // Cleans up (threads within their budgets) and deletes the manager; nothing without one.
    static void shutdown();

    explicit TranslationManager(std::shared_ptr<TranslationService> service = {}, QObject* parent = nullptr);
    ~TranslationManager() override;

    // An empty text opens the window waiting for input.
    void translate_text(const QString& text, std::optional<QPoint> anchor = {}, const QVariantMap& options = {});
    // Selected text: the compact popup at the anchor (the full window for blank text).
    void translate_in_popup(const QString& text, std::optional<QPoint> anchor = {}, const QVariantMap& options = {});
    // The popup empty, with the keyboard focus, for typing.
    void open_popup_for_input(std::optional<QPoint> anchor = {}, const QVariantMap& options = {});
    void translate_image(const QPixmap& pixmap, const QVariantMap& options = {});
    void open_for_ocr(std::optional<QPoint> anchor = {}, const QVariantMap& options = {});
    void on_ocr_finished(bool success, const QString& text);
    void set_target_lang(const QString& language);
    void close_windows();
    QString backend_name() const;
    bool is_backend_configured() const;
    // worker_wait: the budget for all workers together; absent, the largest time-out + 1 s.
    void cleanup(std::optional<int> worker_wait_ms, int recognition_wait_ms);
    // Cancels the network and recognition threads and waits for them (each budget as cleanup's);
    // false when one still runs. Touches no window.
    bool stop_threads(std::optional<int> worker_wait_ms, int recognition_wait_ms);

    TranslationDialog* dialog() const;
    TranslationPopup* popup() const;
    TranslationOcrThread* ocr_thread() const { return ocr_thread_; }
    // The recognition the screenshot threads run (the OCR service unless replaced).
    void set_ocr_recognizer(TranslationOcrThread::Recognizer recognizer) { recognizer_ = std::move(recognizer); }

  signals:
    void translation_started(const QString& text);
    void translation_finished(bool success, const QString& text, const QString& error);

  private:
    void set_window_mode(const QString& mode);
    void cancel_current();
    // The dialog's or the popup's Cancel: the request is given up and its answer never shown.
    void cancel_by_user();
    void apply_api_key_option(const QVariantMap& options);
    void apply_option_overrides(const QVariantMap& options);
    ProviderConfig provider_overrides() const;
    void start_translation(const QString& text, const QString& target_lang, const std::optional<QString>& source_lang,
                           const QString& mode);
    void on_worker_result(TranslationWorker* worker, int id, const TranslationResult& result);
    void deliver_result(bool success, const QString& text, const QString& error, const QString& detected,
                        const QString& mode);
    void on_worker_thread_finished(TranslationWorker* worker);
    void show_dialog(const QString& text, std::optional<QPoint> anchor, const QString& source_lang,
                     const QString& target_lang);
    void present_dialog();
    void on_dialog_translate(const QString& text, const QString& source_lang, const QString& target_lang);
    void on_dialog_destroyed();
    void apply_request_options(const QVariantMap& options);
    TranslationPopup* ensure_popup();
    void show_popup(const QString& text, std::optional<QPoint> anchor, bool activate);
    void on_popup_translate(const QString& text);
    void on_popup_input_changed();
    void on_popup_target_changed(const QString& language);
    void on_open_full(const QString& text, const QString& translation, const QString& error);
    void close_popup_window();
    void start_ocr(const QPixmap& pixmap);
    void on_theme_changed(const UIThemeTokens& tokens);
    static QString theme_mode();

    QPointer<TranslationDialog> dialog_;
    QPointer<TranslationPopup> popup_;
    TranslationWorker* current_worker_ = nullptr;
    QSet<QThread*> workers_;
    int request_seq_ = 0;
    QHash<int, QString> request_modes_;
    QString window_mode_ = QStringLiteral("dialog");
    QString current_target_lang_ = QStringLiteral("ZH");
    QString api_key_;
    bool use_pro_ = false;
    bool api_key_given_ = false;
    QString split_sentences_ = QStringLiteral("nonewlines");
    bool preserve_formatting_ = true;
    QString ocr_target_lang_ = QStringLiteral("ZH");
    QPixmap pending_pixmap_;
    QPointer<TranslationOcrThread> ocr_thread_;
    std::shared_ptr<TranslationService> service_;
    TranslationOcrThread::Recognizer recognizer_;
};

} // namespace velqa
