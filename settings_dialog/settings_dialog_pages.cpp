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

constexpr int kIdlePasses = 4;
constexpr int kIdlePriority = -2;
constexpr int kPrefetchBudgetMs = 4;
constexpr int kRequestBudgetMs = 6;

} // namespace

int idle_work_event_type()
{
    static const int type = QEvent::registerEventType();
    return type;
}

bool SettingsDialog::step_build(PageBuild& build)
{
    build.resume();
    return !build.done();
}

void SettingsDialog::build_page(int page)
{
    if (page < 0 || page >= kSettingsPageCount || built_pages.count(page))
        return;
    const PageBuilder& builder = settings_page_builders()[page];
    if (!builder)
        return;
    PageBuild build;
    if (auto it = pending_builds.find(page); it != pending_builds.end()) {
        build = std::move(it->second);
        pending_builds.erase(it);
    } else {
        build = builder(context_);
    }
    // Marked before any step runs, so a request made from inside the build sees it as built.
    built_pages.insert(page);
    while (!build.done())
        build.resume();
    QWidget* result = build.result();
    if (result) {
        const int current = pages->currentIndex();
        QWidget* placeholder = pages->widget(page);
        pages->removeWidget(placeholder);
        placeholder->deleteLater();
        pages->insertWidget(page, result);
        if (current == page)
            pages->setCurrentIndex(page);
        follow_theme_on_page(result);
        adopt_page(result);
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

void SettingsDialog::drop_replaceable_requests()
{
    std::erase_if(ready_queue, [](const ReadyRequest& request) { return request.replaceable; });
}

void SettingsDialog::run_when_page_ready(int page, bool replaceable, std::function<void()> action)
{
    if (replaceable)
        drop_replaceable_requests();
    const bool has_builder = page >= 0 && page < kSettingsPageCount && settings_page_builders()[page];
    if (isVisible() && !built_pages.count(page) && has_builder) {
        ready_queue.push_back({page, replaceable, std::move(action)});
        request_idle_step();
        return;
    }
    action();
}

void SettingsDialog::request_idle_step()
{
    if (idle_passes != 0)
        return;
    idle_passes = kIdlePasses;
    QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(idle_work_event_type())), kIdlePriority);
}

void SettingsDialog::idle_build_step()
{
    int target = -1;
    if (!ready_queue.empty())
        target = ready_queue.front().page;
    else if (!isVisible())
        return;
    else
        target = hover_page;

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
    if (!built_pages.count(target) && has_builder) {
        const bool requested = !ready_queue.empty();
        const int budget = requested ? kRequestBudgetMs : kPrefetchBudgetMs;
        try {
            for (;;) {
                if (clock.elapsed() >= budget) {
                    request_idle_step();
                    add_new_values_to_baseline();
                    return;
                }
                if (built_pages.count(target))
                    break;
                auto it = pending_builds.find(target);
                if (it == pending_builds.end())
                    it = pending_builds.emplace(target, settings_page_builders()[target](context_)).first;
                if (it->second.done()) {
                    build_page(target);
                    break;
                }
                step_build(it->second);
            }
        } catch (const std::exception& error) {
            // Nothing up the event loop could handle it: the slot keeps its placeholder.
            note_failed_build(target, error);
        }
        request_idle_step();
        if (requested)
            return;
        if (QWidget* page = pages->widget(target)) {
            warmup_labels.clear();
            for (QLabel* label : page->findChildren<QLabel*>())
                warmup_labels.emplace_back(label);
        }
        return;
    }

    if (!ready_queue.empty()) {
        ReadyRequest request = std::move(ready_queue.front());
        ready_queue.erase(ready_queue.begin());
        if (!ready_queue.empty())
            request_idle_step();
        request.action();
        return;
    }
    hover_page = -1;
    request_idle_step();
}

void SettingsDialog::note_failed_build(int page, const std::exception& error)
{
    built_pages.insert(page);
    pending_builds.erase(page);
    log_warning({"设置页面构建失败: {page}: {error}", {{"page", page}, {"error", QString::fromUtf8(error.what())}}},
                QStringLiteral("Settings"));
}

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
        QPainter painter(&warmup_image);
        painter.setFont(label->font());
        painter.drawText(warmup_image.rect(), Qt::TextWordWrap, label->text());
    }
    return true;
}

} // namespace velqa
