#pragma once
// What a provider card does with the values typed into it before they are saved: fetching the
// endpoint's models into a menu under the model field, testing the connection with one fixed
// sentence, and refusing both for an endpoint that would take a key over plain http to another
// host. Each request runs on a short-lived thread of its own; its answer comes back queued and
// finds its widgets through guarded pointers. GUI thread only, apart from the threads' run.

#include "translation/translation_service.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QThread>

#include <memory>

namespace velqa {

struct ProviderState;

class ModelListThread : public QThread {
    Q_OBJECT
  public:
    explicit ModelListThread(std::unique_ptr<TranslationProvider> provider);
    ~ModelListThread() override;

    // How many fetches exist, running or waiting for their deletion; a fetch outlives the
    // dialog that started it, so whoever shuts down after one can wait for none.
    static int live_count();

  signals:
    void finished_signal(bool ok, const QStringList& models, const QString& error);

  protected:
    void run() override;

  private:
    std::unique_ptr<TranslationProvider> provider_;
};

void set_provider_status(const ProviderState& state, const QString& provider_id, const QString& text);
std::shared_ptr<TranslationConfig> make_pending_config(const ProviderState& state, const QString& provider_id);
TranslationService make_provider_service(const ProviderState& state, const QString& provider_id);
void start_worker_thread(QThread* thread);

// The answers come back to the state held weakly: one that outlived its page is dropped.
void start_model_fetch(const std::shared_ptr<ProviderState>& state, const QString& provider_id, QLineEdit* model_edit,
                       QPushButton* button);
void show_fetched_models(const QPointer<QPushButton>& button, const QPointer<QLineEdit>& model_edit,
                         const std::weak_ptr<ProviderState>& state, const QString& provider_id, bool ok,
                         const QStringList& models, const QString& error);
void start_connection_test(const std::shared_ptr<ProviderState>& state, const QString& provider_id,
                           QPushButton* button);

// True for a plain-http address to a host that is not loopback: keys are never sent there.
bool is_insecure_endpoint(const QString& url);
// The provider's endpoint field, as typed, when it is such an address; empty otherwise.
QString insecure_endpoint_of(const ProviderState& state, const QString& provider_id);
QString insecure_endpoint_warning();

} // namespace velqa
