// What runs through the open store beside the user: this process's imports from CSV, and the
// removal of an unfinished import that an opening started, watched until it ends so that the
// windows drop what it removed. Neither end trims the history: what a removal gives back to the
// history (the items the import had taken over) is the user's, and the limit is met by the next
// copy, as after any change that gives items back to the history.
#include "clipboard/clipboard_data_notifier.h"
#include "clipboard/clipboard_manager.h"
#include "clipboard_store.h"
#include "core/logger.h"
#include "engine_common.h"

#include <QCoreApplication>
#include <QTimer>

namespace velqa::clipboard {

namespace {

const QString kStoreWorkTag = QStringLiteral("Clipboard");
// A look at the removal is one flag read under the engine's lock: cheap enough for the GUI thread
// to ask often, and soon enough for a window to drop its rows as the removal ends.
constexpr int kRemovalLookMs = 200;

} // namespace

StoreWork ClipboardManager::store_work() const
{
    if (imports_.load() > 0)
        return StoreWork::importing;
    return removing_unfinished_import() ? StoreWork::removing : StoreWork::none;
}

bool ClipboardManager::removing_unfinished_import() const
{
    const std::shared_ptr<VqClipboard> store = backend();
    return store && pyclipboard_unfinished_import_removing(store.get());
}

void ClipboardManager::begin_import()
{
    ++imports_;
}

void ClipboardManager::end_import()
{
    --imports_;
}

void ClipboardDataNotifier::watch_removal()
{
    if (!removal_look_) {
        removal_look_ = new QTimer(this);
        removal_look_->setInterval(kRemovalLookMs);
        connect(removal_look_, &QTimer::timeout, this, &ClipboardDataNotifier::look_at_removal);
    }
    if (!removal_look_->isActive())
        removal_look_->start();
}

void ClipboardDataNotifier::look_at_removal()
{
    ClipboardManager& store = ClipboardManager::instance();
    if (store.removing_unfinished_import())
        return;
    removal_look_->stop();
    log_info(LogMessage("未完成的导入已移除"), kStoreWorkTag);
    emit import_removed();
}

void watch_unfinished_import_removal()
{
    // The opening may run on any thread; the watch runs on the GUI thread, the notifier's.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app, [] { ClipboardDataNotifier::instance().watch_removal(); }, Qt::QueuedConnection);
}

} // namespace velqa::clipboard
