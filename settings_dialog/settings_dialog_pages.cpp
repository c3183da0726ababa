// Lazy page building: the page table's builders run all at once when a page is needed now, and
// otherwise one card group at a time in idle slices behind input and paint work.
#include "settings_dialog/settings_dialog.h"

#include "core/logger.h"
#include "settings_dialog/page_outline.h"
#include "settings_dialog/search/search_tags.h"
#include "settings_dialog/settings_page_kit.h"
#include "ui/kit/navigation_panel.h"
#include "ui/ui_scale_manager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>

namespace velqa {

namespace {

// Lower than Qt's `LowEventPriority` of -1, so events already posted at normal or low priority are
// delivered first.
constexpr int kIdlePriority = -2;
// Budgets are tested between steps and a running step is not interrupted, so a slice can exceed
// its budget by the length of one step.
constexpr int kPrefetchBudgetMs = 4;
constexpr int kRequestBudgetMs = 6;

} // namespace

int idle_work_event_type()
{
    // Registered once per process; the sender and the receiver of the event must compare against
    // the same number.
    static const int type = QEvent::registerEventType();
    return type;
}

bool SettingsDialog::step_build(PageBuild& build)
{
    build.resume();
    return !build.done();
}

// Finishes the page before returning, taking over a build the idle steps left half done. An
// exception from a step reaches the caller with the page already marked as built and its
// placeholder still in place.
void SettingsDialog::build_page(int page)
{
    if (page < 0 || page >= kSettingsPageCount || schedule_.built(page))
        return;
    const PageBuilder& builder = settings_page_builders()[page];
    if (!builder)
        return;
    PageBuild build;
    if (auto it = pending_builds.find(page); it != pending_builds.end()) {
        // Moved out of the map before any step runs, so a nested request cannot resume the same
        // build.
        build = std::move(it->second);
        pending_builds.erase(it);
    } else {
        build = builder(context_);
    }
    // Marked before any step runs, so a request made from inside the build sees it as built.
    schedule_.mark_built(page);
    while (!build.done())
        build.resume();
    QWidget* result = build.result();
    if (result) {
        // Removing the current widget makes the stack select another, so the index is noted first
        // and restored below. Inserting at the same position keeps the other pages' indexes equal
        // to their page numbers.
        const int current = pages->currentIndex();
        QWidget* placeholder = pages->widget(page);
        pages->removeWidget(placeholder);
        // `removeWidget` does not delete the widget, so the placeholder has to be disposed of
        // separately.
        placeholder->deleteLater();
        pages->insertWidget(page, result);
        if (current == page)
            pages->setCurrentIndex(page);
        follow_theme_on_page(result);
        adopt_page(result);
        // Runs after adoption so the new controls have a baseline entry; without one their values
        // would have nothing to be compared with.
        add_new_values_to_baseline();
        if (outline) {
            for (const NavigationEntry& entry : settings_navigation_entries()) {
                if (entry.page == page)
                    outline->refresh_item(entry.key);
            }
        }
    }
}

void SettingsDialog::build_all_pages()
{
    for (int page = 0; page < kSettingsPageCount; ++page)
        build_page(page);
}

void SettingsDialog::adopt_page(QWidget* widget)
{
    apply_dialog_scale_recursive(widget);
    install_wheel_pass_through(widget);
    connect_change_signals(widget);
    tag_folded_sections(widget);
}

// Existing entries are left alone so that edits still differ from the baseline: with a baseline of
// a=1 and current values a=2, b=3, the result is a=1, b=3.
void SettingsDialog::add_new_values_to_baseline()
{
    if (!baseline)
        return;
    const QVariantMap now = collect_values();
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (!baseline->contains(it.key()))
            baseline->insert(it.key(), it.value());
    }
}

// The action runs immediately if the window is hidden, the page is built or it has no builder;
// otherwise it waits in the queue. Callers must therefore expect it either before or after this
// method returns.
void SettingsDialog::run_when_page_ready(int page, bool replaceable, std::function<void()> action)
{
    if (replaceable)
        schedule_.drop_replaceable();
    const bool has_builder = page >= 0 && page < kSettingsPageCount && settings_page_builders()[page];
    if (isVisible() && !schedule_.built(page) && has_builder) {
        schedule_.queue({page, replaceable, std::move(action)});
        request_idle_step();
        return;
    }
    action();
}

void SettingsDialog::prefetch_page(int page)
{
    schedule_.set_hover_page(page);
    if (page >= 0)
        request_idle_step();
}

void SettingsDialog::request_idle_step()
{
    if (!schedule_.start_idle_passes())
        return;
    // Qt takes ownership of the posted event and deletes it after delivery.
    QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(idle_work_event_type())), kIdlePriority);
}

// One slice of background work, which posts the next slice itself while there is more to do. With
// a target it advances that page's build or, if the page is built, runs one waiting request;
// without a target it warms up labels.
void SettingsDialog::idle_build_step()
{
    // Without a request, a hidden window builds nothing ahead.
    if (schedule_.requests().empty() && !isVisible())
        return;
    const int target = schedule_.target();

    QElapsedTimer clock;
    clock.start();
    if (target < 0) {
        while (warm_up_next_label()) {
            if (clock.elapsed() >= kPrefetchBudgetMs) {
                request_idle_step();
                return;
            }
        }
        return;
    }

    const bool has_builder = target < kSettingsPageCount && settings_page_builders()[target];
    if (!schedule_.built(target) && has_builder) {
        const bool requested = !schedule_.requests().empty();
        const int budget = requested ? kRequestBudgetMs : kPrefetchBudgetMs;
        try {
            for (;;) {
                if (clock.elapsed() >= budget) {
                    // The unfinished build stays in `pending_builds`, where the next slice or a
                    // direct `build_page` call picks it up.
                    request_idle_step();
                    add_new_values_to_baseline();
                    return;
                }
                // A step can lead to `build_page` for this same page, which removes the entry from
                // the map. That is why both the mark and the iterator are looked up afresh in each
                // round.
                if (schedule_.built(target))
                    break;
                auto it = pending_builds.find(target);
                if (it == pending_builds.end())
                    it = pending_builds.emplace(target, settings_page_builders()[target](context_)).first;
                if (it->second.done()) {
                    // The steps are finished, so this call only swaps the page in and adopts it.
                    build_page(target);
                    break;
                }
                step_build(it->second);
            }
        } catch (const std::exception& error) {
            // Nothing up the event loop could handle it: the slot keeps its placeholder.
            note_failed_build(target, error);
        }
        // The page is ready but its request has not run yet; the following slice finds it built
        // and runs the action.
        request_idle_step();
        if (requested)
            return;
        if (QWidget* page = pages->widget(target)) {
            // A page prefetched without a request has its labels queued for warm-up. They are held
            // as guarded pointers, since they can be deleted before their turn.
            warmup_labels.clear();
            for (QLabel* label : page->findChildren<QLabel*>())
                warmup_labels.emplace_back(label);
        }
        return;
    }

    if (!schedule_.requests().empty()) {
        // Taken out of the queue before it runs, so an action that queues or drops requests does
        // not meet itself there. The next slice is also posted beforehand, so the remaining
        // requests do not depend on how this action ends.
        PageSchedule::ReadyRequest request = schedule_.take_request();
        if (!schedule_.requests().empty())
            request_idle_step();
        request.action();
        return;
    }
    // The hover page needs no more work; left set, it could be chosen as the target again.
    schedule_.set_hover_page(-1);
    request_idle_step();
}

void SettingsDialog::note_failed_build(int page, const std::exception& error)
{
    // Marking the page as built stops further attempts, and waiting requests for it go on to run
    // against the placeholder.
    schedule_.mark_built(page);
    pending_builds.erase(page);
    log_warning({"设置页面构建失败: {page}: {error}", {{"page", page}, {"error", QString::fromUtf8(error.what())}}},
                QStringLiteral("Settings"));
}

// Returns true whenever a label was taken from the list, even one already deleted or without text,
// so the caller's loop goes on. An empty list releases the image and ends the loop.
bool SettingsDialog::warm_up_next_label()
{
    if (warmup_labels.empty()) {
        warmup_image = QImage();
        return false;
    }
    QPointer<QLabel> label = warmup_labels.back();
    warmup_labels.pop_back();
    if (label && !label->text().isEmpty()) {
        if (warmup_image.isNull())
            warmup_image = QImage(dialog_px(512), dialog_px(64), QImage::Format_ARGB32_Premultiplied);
        // Drawn into an image that is not shown: laying out the text in the label's own font lets
        // Qt load the glyphs before the page is first painted.
        QPainter painter(&warmup_image);
        painter.setFont(label->font());
        painter.drawText(warmup_image.rect(), Qt::TextWordWrap, label->text());
    }
    return true;
}

} // namespace velqa
