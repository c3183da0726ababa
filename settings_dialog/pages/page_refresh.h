#pragma once
// Outside state a page shows (whether the desktop turned the start-up entry off, whether an OCR
// engine can run): fetched on a short-lived thread and shown on the GUI thread. Requests while a
// start is queued make no second run; requests during a run make exactly one further run, whose
// result alone is shown. The refresher is a child of the dialog and runs again each time the
// dialog refreshes its outside state. GUI thread.

#include "core/logger.h"
#include "settings_dialog/settings_dialog.h"

#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace velqa {

template <typename T> class PageRefresh : public QObject {
  public:
    PageRefresh(std::function<T()> fetch, std::function<void(const T&)> apply, QObject* parent)
        : QObject(parent), fetch_(std::move(fetch)), apply_(std::move(apply))
    {
    }

    void request()
    {
        if (running_) {
            pending_ = true;
            return;
        }
        if (scheduled_)
            return;
        scheduled_ = true;
        // Two turns of the event loop, so one burst of requests gives one run.
        QTimer::singleShot(0, this, [this] {
            QTimer::singleShot(0, this, [this] {
                scheduled_ = false;
                start();
            });
        });
    }

  private:
    void start()
    {
        running_ = true;
        auto result = std::make_shared<std::optional<T>>();
        auto error = std::make_shared<QString>();
        QThread* thread = QThread::create([fetch = fetch_, result, error] {
            try {
                result->emplace(fetch());
            } catch (const std::exception& e) {
                *error = QString::fromUtf8(e.what());
            } catch (...) {
                *error = QStringLiteral("unknown error");
            }
        });
        connect(thread, &QThread::finished, this, [this, result, error] { finish(*result, *error); });
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        thread->start(QThread::InheritPriority);
    }

    void finish(const std::optional<T>& result, const QString& error)
    {
        running_ = false;
        if (pending_) {
            pending_ = false;
            request();
            return;
        }
        if (result)
            apply_(*result);
        else
            log_warning(QStringLiteral("Settings refresh failed: ") + error, "Settings");
    }

    std::function<T()> fetch_;
    std::function<void(const T&)> apply_;
    bool running_ = false;
    bool pending_ = false;
    bool scheduled_ = false;
};

// Makes the refresher, runs it once and again at every refresh of the dialog's outside state.
template <typename T>
void add_page_refresh(SettingsDialog* dialog, std::function<T()> fetch, std::function<void(const T&)> apply)
{
    QPointer<PageRefresh<T>> refresh = new PageRefresh<T>(std::move(fetch), std::move(apply), dialog);
    auto run = [refresh] {
        if (refresh)
            refresh->request();
    };
    dialog->refresh_hooks.push_back(run);
    run();
}

} // namespace velqa
