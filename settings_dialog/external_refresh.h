#pragma once
// Slow state that lives outside the settings store (installed voices, monthly usage and the
// like) reaches a settings page through a refresh: its loader runs on a worker thread of its
// own, its applier on the GUI thread. Requests made while a run is scheduled or running collapse
// into one further run. The dialog calls every refresh whenever it is shown.
// GUI thread only, apart from the loader.

#include "core/logger.h"
#include "settings_dialog/settings_dialog.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace velqa {

class ExternalRefresh : public QObject {
    Q_OBJECT
  public:
    // Runs on the worker thread; returns what the GUI thread does with the outcome.
    using Job = std::function<std::function<void()>()>;

    ExternalRefresh(Job job, QObject* parent);
    void request();

  private:
    void schedule();
    void start();
    void finish(const std::shared_ptr<std::function<void()>>& outcome);

    Job job_;
    bool scheduled_ = false;
    bool running_ = false;
    bool rerun_ = false;
};

// Registers the refresh with the dialog, runs it once and returns the function that requests it.
template <typename Loader, typename Applier>
std::function<void()> add_external_refresh(SettingsDialog* dialog, Loader loader, Applier applier)
{
    ExternalRefresh::Job job = [loader = std::move(loader), applier = std::move(applier)]() -> std::function<void()> {
        try {
            return [applier, value = loader()] { applier(value); };
        } catch (const std::exception& error) {
            const QString text = QStringLiteral("Settings refresh failed: ") + exception_text(error);
            return [text] { log_warning(LogMessage(text, {}, false), QStringLiteral("Settings")); };
        }
    };
    QPointer<ExternalRefresh> refresh = new ExternalRefresh(std::move(job), dialog);
    std::function<void()> request = [refresh] {
        if (refresh)
            refresh->request();
    };
    dialog->refresh_hooks.push_back(request);
    request();
    return request;
}

} // namespace velqa
