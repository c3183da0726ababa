/*
 * Turns the bindings and parts held by a page context into SaveWriter values, skipping those whose
 * control or anchor is null. Each one is placed by the stack page it sits on and its sequence
 * number, and ordered_save_writers does the sorting.
 */
#include "settings_dialog/save_writers.h"

#include "settings_dialog/page_context.h"
#include "settings_dialog/settings_page_table.h"

#include <QStackedWidget>

namespace velqa {

namespace {

int page_of(const QStackedWidget* pages, const QWidget* control)
{
    // Climbs until the parent is the stack itself, because indexOf finds just the stack's own
    // pages; a null stack or control falls through to the count below.
    for (const QWidget* widget = control; widget; widget = widget->parentWidget()) {
        if (pages && widget->parentWidget() == pages)
            return pages->indexOf(const_cast<QWidget*>(widget));
    }
    // A control no page holds goes after the pages, in the order it was bound.
    return kSettingsPageCount;
}

} // namespace

std::vector<SaveWriter> save_writers(const PageContext& context)
{
    const QStackedWidget* pages = context.page_stack();
    std::vector<SaveWriter> writers;
    for (const SettingBinding& binding : context.bindings()) {
        if (binding.control)
            writers.push_back(
                {binding, nullptr, binding.name, binding.key_only, page_of(pages, binding.control), binding.sequence});
    }
    for (const PageContext::AdoptedPart& adopted : context.parts()) {
        SettingsPage* part = adopted.part.get();
        if (!part->anchor())
            continue;
        writers.push_back(
            {std::nullopt, part, part->save_name(), false, page_of(pages, part->anchor()), adopted.sequence});
    }
    return ordered_save_writers(std::move(writers));
}

} // namespace velqa
