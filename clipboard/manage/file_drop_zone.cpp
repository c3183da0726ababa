/*
 * Takes a file or folder dragged onto a frame and passes its path to a callback. The drag handlers
 * all judge the data through dropped_path, where an empty string means there is nothing usable.
 * drag_active records whether such a drag is over the frame, and picks between two style sheets
 * that _apply_theme prepares.
 */
#include "clipboard/manage/file_drop_zone.h"

#include "clipboard/manage/manage_dialog_sizing.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

namespace velqa::clipboard {

namespace {

QString dropped_path(const QMimeData* data)
{
    return data && data->hasUrls() ? first_local_file(data->urls()) : QString();
}

} // namespace

QString first_local_file(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls) {
        // toLocalFile gives an empty string for a URL that is not a file, so a web link followed
        // by two files yields the first file's path.
        const QString path = url.toLocalFile();
        if (!path.isEmpty())
            return path;
    }
    return {};
}

FileDropZone::FileDropZone(std::function<void(const QString&)> on_drop, const QString& text, QWidget* parent)
    : QFrame(parent), callback(std::move(on_drop))
{
    setObjectName(QStringLiteral("FileDropZone"));
    setAcceptDrops(true);
    setMinimumHeight(dialog_px(150));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(form_px_x(12), form_px_y(10), form_px_x(12), form_px_y(10));
    label = new PlainLabel(text, this);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    _apply_theme();
}

// Builds both styles in one go, so that set_active has just to swap them. Called during a drag, it
// keeps the highlighted look.
void FileDropZone::_apply_theme()
{
    const UIThemeTokens& tokens = theme_tokens();
    // The name in the selector must match the object name set in the constructor. It also keeps
    // the dashed border off the label, which is a QFrame too.
    normal_style = QStringLiteral("QFrame#FileDropZone {border: 1px dashed %1;border-radius: %2px;background: %3;}"
                                  "QLabel {color: %4;font-size: %5px;padding: %6px;}")
                       .arg(tokens.control_stroke)
                       .arg(dialog_px(4))
                       .arg(tokens.card_fill, tokens.text_secondary)
                       .arg(dialog_px(13))
                       .arg(dialog_px(8));
    // %1 appears twice, so the accent colours both the border and the text.
    active_style = QStringLiteral("QFrame#FileDropZone {border: 1px dashed %1;border-radius: %2px;background: %3;}"
                                  "QLabel {color: %1;font-size: %4px;padding: %5px;font-weight: 500;}")
                       .arg(kit_accent)
                       .arg(dialog_px(4))
                       .arg(tokens.subtle_fill_hover)
                       .arg(dialog_px(13))
                       .arg(dialog_px(8));
    setStyleSheet(drag_active ? active_style : normal_style);
}

void FileDropZone::set_active(bool active)
{
    drag_active = active;
    setStyleSheet(active ? active_style : normal_style);
}

void FileDropZone::dragEnterEvent(QDragEnterEvent* event)
{
    // Once the enter is ignored, Qt sends this widget no moves or drop for that drag, so the
    // highlight stays off.
    if (dropped_path(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    set_active(true);
}

void FileDropZone::dragMoveEvent(QDragMoveEvent* event)
{
    if (dropped_path(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void FileDropZone::dragLeaveEvent(QDragLeaveEvent* event)
{
    QFrame::dragLeaveEvent(event);
    set_active(false);
}

void FileDropZone::dropEvent(QDropEvent* event)
{
    // A drop is not followed by a leave event, so the highlight is cleared here, ahead of the
    // early return.
    set_active(false);
    const QString path = dropped_path(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    // Calling an empty std::function would throw. The callback runs inside the drop event, before
    // the drop is accepted.
    if (callback)
        callback(path);
    event->acceptProposedAction();
}

} // namespace velqa::clipboard
