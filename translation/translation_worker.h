#pragma once
// One translation request on a thread of its own. Everything decidable before the network is
// touched (building the provider, an unknown id, the monthly quota) happens in the constructor on
// the owner's thread; run only translates.
// Threads: constructed, cancelled and destroyed on the owner's (GUI) thread; run on its own.

#include "http/cancel_event.h"
#include "translation/translation_service.h"

#include <QThread>

namespace velqa {

class TranslationWorker : public QThread {
    Q_OBJECT
  public:
    TranslationWorker(TranslationService service, const TranslationRequest& request, const QString& provider_id,
                      const ProviderConfig& overrides = {}, QObject* parent = nullptr);
    ~TranslationWorker() override;

    void cancel();
    int timeout_ms() const;

  signals:
    void finished_signal(const velqa::TranslationResult& result);
    void usage_signal(qint64 characters);

  protected:
    void run() override;

  private:
    TranslationResult translate_now();

    TranslationService service_;
    TranslationRequest request_;
    std::unique_ptr<TranslationProvider> provider_;
    QString creation_error_;
    std::optional<TranslationResult> quota_failure_;
    CancelEvent cancel_event_;
};

} // namespace velqa
