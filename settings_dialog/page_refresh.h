#pragma once
// A page's own refresh of slow outside state it shows (installed OCR engines and models, speech
// voices, disk use, whether the desktop turned the start-up entry off): the loader runs on a
// worker thread of its own and the applier shows its value on the GUI thread. Requests while a
// run is scheduled make no second run; a request during a run makes exactly one further run,
// whose result alone is shown. A child of the page context, run again at every refresh of the
// window's outside state. GUI thread only.

#include "core/logger.h"
#include "settings_dialog/page_context.h"

#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace velqa {

// What every refresh answers whatever it loads: whether a run is scheduled or under way.
class PageRefreshState : public QObject {
  public:
    using QObject::QObject;
    bool busy() const { return scheduled_ || running_; }

  protected:
    bool scheduled_ = false;
    bool running_ = false;
};

template <typename T> class PageRefresh : public PageRefreshState {
  public:
    PageRefresh(std::function<T()> loader, std::function<void(const T&)> applier, QObject* parent)
        : PageRefreshState(parent), loader_(std::move(loader)), applier_(std::move(applier))
    {
    }

    void request()
    {
        if (running_) {
            rerun_ = true;
            return;
        }
        schedule_start();
    }

    bool is_running() const { return running_; }

  private:
    // Two passes of the event loop, so the requests of one burst of events give one run.
    void schedule_start()
    {
        if (scheduled_)
            return;
        scheduled_ = true;
        QTimer::singleShot(0, this, [this] {
            QTimer::singleShot(0, this, [this] {
                scheduled_ = false;
                start();
            });
        });
    }

    void start()
    {
        running_ = true;
        auto result = std::make_shared<std::optional<T>>();
        auto error = std::make_shared<QString>();
        QThread* thread = QThread::create([loader = loader_, result, error] {
            try {
                result->emplace(loader());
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
        if (rerun_) {
            rerun_ = false;
            schedule_start();
            return;
        }
        if (result)
            applier_(*result);
        else
            log_warning(QStringLiteral("Settings refresh failed: ") + error, "Settings");
    }

    std::function<T()> loader_;
    std::function<void(const T&)> applier_;
    bool rerun_ = false;
};

template <typename Loader, typename Applier>
std::function<void()> PageContext::add_external_refresh(Loader loader, Applier applier)
{
    using T = std::decay_t<std::invoke_result_t<Loader&>>;
    auto* refresh = new PageRefresh<T>(std::function<T()>(std::move(loader)),
                                       std::function<void(const T&)>(std::move(applier)), this);
    QPointer<PageRefresh<T>> guard(refresh);
    refresh_states_.emplace_back(refresh);
    std::function<void()> run = [guard] {
        if (guard)
            guard->request();
    };
    refreshes_.push_back(run);
    run();
    return run;
}

// The same for a page that holds its context by pointer.
template <typename Loader, typename Applier>
std::function<void()> add_page_refresh(PageContext* context, Loader loader, Applier applier)
{
    return context->add_external_refresh(std::move(loader), std::move(applier));
}

} // namespace velqa
