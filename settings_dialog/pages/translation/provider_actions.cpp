#include "settings_dialog/pages/translation/provider_actions.h"

#include "http/http_client.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/page_context.h"
#include "settings_dialog/pages/translation/provider_state.h"
#include "settings_dialog/provider_fields.h"
#include "settings_dialog/settings_page_kit.h"
#include "translation/language_codes.h"
#include "translation/translation_worker.h"
#include "ui/kit/menus.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_theme_manager.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QToolTip>
#include <QUrl>

#include <atomic>
#include <stdexcept>

namespace velqa {

namespace {

const QString kFailed = QStringLiteral("\u2717 ");
const QString kSucceeded = QStringLiteral("\u2713 ");
constexpr int kToolTipMs = 8000;
const char* const kTestSentence = "Hello, world!";

// The target the page shows, as the translations will use it once it is saved: "Auto (System)"
// is the system language's target, not a fixed one.
QString test_target_language(const ProviderState& state)
{
    const QComboBox* combo = state.target_combo;
    const QString code = combo ? combo->currentData(Qt::UserRole).toString() : QString();
    if (!code.isEmpty())
        return code;
    return state.settings ? state.settings->system_translation_target_lang() : QStringLiteral("EN");
}

// Shows the warning instead of sending when the typed endpoint would take a key over http.
bool refuse_insecure_endpoint(const ProviderState& state, const QString& provider_id)
{
    if (insecure_endpoint_of(state, provider_id).isEmpty())
        return false;
    set_provider_status(state, provider_id, kFailed + insecure_endpoint_warning());
    return true;
}

std::atomic<int> live_model_lists{0};

} // namespace

ModelListThread::ModelListThread(std::unique_ptr<TranslationProvider> provider) : provider_(std::move(provider))
{
    ++live_model_lists;
}

ModelListThread::~ModelListThread()
{
    --live_model_lists;
}

int ModelListThread::live_count()
{
    return live_model_lists.load();
}

void ModelListThread::run()
{
    try {
        const QStringList models = provider_->list_models();
        emit finished_signal(true, models, QString());
    } catch (const std::exception& error) {
        emit finished_signal(false, {}, QString::fromUtf8(error.what()));
    }
}

void set_provider_status(const ProviderState& state, const QString& provider_id, const QString& text)
{
    const auto it = state.status_labels.constFind(provider_id);
    if (it != state.status_labels.cend() && *it)
        (*it)->setText(text);
}

std::shared_ptr<TranslationConfig> make_pending_config(const ProviderState& state, const QString& provider_id)
{
    const provider_fields::Fields fields = provider_fields::fields_of(*state.registry, provider_id);
    return provider_fields::make_pending_config(state.settings, fields, state.field_controls);
}

TranslationService make_provider_service(const ProviderState& state, const QString& provider_id)
{
    return TranslationService{state.registry, make_pending_config(state, provider_id)};
}

void start_worker_thread(QThread* thread)
{
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
}

void start_model_fetch(const std::shared_ptr<ProviderState>& state, const QString& provider_id, QLineEdit* model_edit,
                       QPushButton* button)
{
    if (refuse_insecure_endpoint(*state, provider_id))
        return;
    std::unique_ptr<TranslationProvider> provider;
    try {
        provider = make_provider_service(*state, provider_id).create_provider(provider_id);
    } catch (const std::invalid_argument& error) {
        set_provider_status(*state, provider_id, kFailed + QString::fromUtf8(error.what()));
        return;
    }
    auto* thread = new ModelListThread(std::move(provider));
    button->setEnabled(false);
    set_provider_status(*state, provider_id, settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Fetching models...")));
    QObject::connect(thread, &ModelListThread::finished_signal, thread,
                     [button = QPointer<QPushButton>(button), edit = QPointer<QLineEdit>(model_edit),
                      weak = std::weak_ptr<ProviderState>(state),
                      provider_id](bool ok, const QStringList& models, const QString& error) {
                         show_fetched_models(button, edit, weak, provider_id, ok, models, error);
                     });
    start_worker_thread(thread);
}

void show_fetched_models(const QPointer<QPushButton>& button, const QPointer<QLineEdit>& model_edit,
                         const std::weak_ptr<ProviderState>& weak, const QString& provider_id, bool ok,
                         const QStringList& models, const QString& error)
{
    const std::shared_ptr<ProviderState> state = weak.lock();
    if (!button || !state)
        return;
    button->setEnabled(true);
    if (ok && !models.isEmpty()) {
        set_provider_status(*state, provider_id, QString());
        if (!model_edit)
            return;
        QMenu menu(model_edit);
        style_menu(&menu, theme_tokens());
        for (const QString& model : models) {
            QAction* action = menu.addAction(model);
            QObject::connect(action, &QAction::triggered, model_edit, [edit = model_edit, model] {
                if (edit)
                    edit->setText(model);
            });
        }
        menu.exec(model_edit->mapToGlobal(QPoint(0, model_edit->height())));
        return;
    }
    const QString message =
        ok ? settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "No models returned")) : kFailed + error;
    set_provider_status(*state, provider_id, message);
    // The provider's reply is outside text: shown as it stands, never as markup.
    QToolTip::showText(button->mapToGlobal(QPoint(0, button->height())), plain_tool_tip(message), nullptr, QRect(),
                       kToolTipMs);
}

void start_connection_test(const std::shared_ptr<ProviderState>& state, const QString& provider_id, QPushButton* button)
{
    if (refuse_insecure_endpoint(*state, provider_id))
        return;
    const TranslationRequest request = make_translation_request(
        QString::fromLatin1(kTestSentence), test_target_language(*state), std::nullopt, true, 10, {});
    auto* worker = new TranslationWorker(make_provider_service(*state, provider_id), request, provider_id);
    button->setEnabled(false);
    set_provider_status(*state, provider_id, settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Testing...")));
    QObject::connect(worker, &TranslationWorker::finished_signal, worker,
                     [button = QPointer<QPushButton>(button), weak = std::weak_ptr<ProviderState>(state),
                      provider_id](const TranslationResult& result) {
                         const std::shared_ptr<ProviderState> held = weak.lock();
                         if (!button || !held)
                             return;
                         button->setEnabled(true);
                         set_provider_status(*held, provider_id,
                                             result.success ? kSucceeded + result.text : kFailed + result.error);
                     });
    start_worker_thread(worker);
}

bool is_insecure_endpoint(const QString& url)
{
    const QString trimmed = url.trimmed();
    return QUrl(trimmed).scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 &&
           !credential_transport_allowed(trimmed);
}

QString insecure_endpoint_of(const ProviderState& state, const QString& provider_id)
{
    if (!state.registry)
        return {};
    try {
        for (const ProviderField& field : provider_fields::fields_of(*state.registry, provider_id)) {
            if (!field.key.endsWith(QLatin1String("_base_url")))
                continue;
            const auto* edit = qobject_cast<QLineEdit*>(state.field_controls.value(field.key).data());
            if (edit && is_insecure_endpoint(edit->text()))
                return edit->text().trimmed();
        }
    } catch (const std::invalid_argument&) {
    }
    return {};
}

QString insecure_endpoint_warning()
{
    return settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Keys are not sent over http to this address. Use https."));
}

} // namespace velqa
