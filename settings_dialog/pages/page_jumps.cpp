/*
 * Each jump switches the dialog to its target page at once and leaves the scrolling to a
 * zero-delay timer, so the named control is looked up only after the event loop has run again.
 * Both hold the context through a QPointer and do nothing more when it or the control is gone by
 * then.
 */
#include "settings_dialog/pages/page_jumps.h"

#include "settings_dialog/page_context.h"
#include "settings_dialog/page_outline.h"
#include "ui/ui_scale_manager.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>

namespace velqa {

namespace {

// Serves both show_page and page_stack()->widget, so it must remain the index of the shortcuts
// page in the stack.
constexpr int kShortcutsPage = 0;
constexpr int kMousePage = 10;
constexpr int kEditorMarginPx = 80;

} // namespace

void show_hotkey_editor(PageContext* context, const QString& name)
{
    context->show_page(kShortcutsPage, QStringLiteral("shortcuts"));
    QPointer<PageContext> guarded = context;
    QTimer::singleShot(0, context, [guarded, name] {
        auto* control = guarded ? qobject_cast<QWidget*>(guarded->named_control(name)) : nullptr;
        auto* area = guarded ? qobject_cast<QScrollArea*>(guarded->page_stack()->widget(kShortcutsPage)) : nullptr;
        if (!control || !area || !area->widget())
            return;
        const int margin = dialog_px(kEditorMarginPx);
        // The target is the control's vertical centre. With a height of 40 and a margin of 80, 100
        // px stay in view above and below it.
        area->ensureVisible(control->mapTo(area->widget(), QPoint(0, 0)).x(),
                            control->mapTo(area->widget(), QPoint(0, control->height() / 2)).y(), 0,
                            control->height() / 2 + margin);
    });
}

void show_pin_shortcuts(PageContext* context, bool mouse)
{
    context->show_page(mouse ? kMousePage : kShortcutsPage,
                       mouse ? QStringLiteral("mouse") : QStringLiteral("shortcuts"));
    const QString group = mouse ? QStringLiteral("mouse_pin_group") : QStringLiteral("inapp_pin_group");
    QPointer<PageContext> guarded = context;
    QTimer::singleShot(0, context, [guarded, group] {
        if (!guarded)
            return;
        if (auto* widget = qobject_cast<QWidget*>(guarded->named_control(group)))
            guarded->show_section_of(widget);
    });
}

} // namespace velqa
