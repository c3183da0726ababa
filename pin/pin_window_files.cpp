// The pin window's file-pin operations: the card page as its background, card hits, opening,
// copying and the folder drop target.
#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/items/background_item.h"
#include "canvas/pin_canvas.h"
#include "pin/folder_drop.h"
#include "pin/pin_file_card.h"
#include "pin/pin_file_selection.h"
#include "pin/pin_geometry.h"
#include "pin/pin_window.h"
#include "ui/i18n.h"

#include <QMouseEvent>
#include <QPixmap>

namespace velqa {

namespace {

const char* const CONTEXT = "PinWindow";
constexpr int kIndicatorMs = 2000;

} // namespace

// Puts a page of file cards into this pin, and can be called again to replace the cards it already
// shows. The card page, the selection over it and the folder drop target are rebuilt together,
// because the selection keeps a plain pointer into the card page and the drop hooks read both.
void PinWindow::open_files(const PinFileCard& card)
{
    if (closing_)
        return;
    // The drop target and the selection go before the card page is replaced, since the selection
    // would otherwise point at a deleted PinFileCard.
    folder_drop_.reset();
    file_selection_.reset();
    file_card_ = std::make_unique<PinFileCard>(card);
    file_selection_ = std::make_unique<PinFileSelection>(this, file_card_.get());
    // The hooks hold a QPointer instead of this, so a drop that reports after the window is
    // deleted finds null and does nothing.
    QPointer<PinWindow> self(this);
    FolderDrop::Hooks hooks;
    hooks.folder_at = [self](QPoint global) -> QString {
        if (!self || !self->file_selection_ || !self->file_selection_->is_active())
            return {};
        const int index = self->file_card_index_at(global);
        const PinFileCard& files = *self->file_card_;
        // Only a card that stands for a folder takes a drop. An empty string means there is no
        // target here, as for the gap between cards (index -1) or a plain file.
        if (index < 0 || index >= files.is_dir.size() || !files.is_dir[index])
            return {};
        return files.paths[index];
    };
    hooks.on_hover = [self](const QString& folder) {
        if (!self || !self->file_selection_)
            return;
        // An empty folder turns into index -1, which takes the highlight off; otherwise the path
        // is looked up again to find its card.
        self->file_selection_->set_drop_hover(folder.isEmpty() ? -1 : self->file_card_->paths.indexOf(folder));
    };
    hooks.on_done = [self](FolderDrop::Operation operation, bool ok, const QStringList& missing) {
        if (self)
            self->report_folder_drop(static_cast<int>(operation), ok, missing);
    };
    folder_drop_ = std::make_unique<FolderDrop>(std::move(hooks));
    if (canvas_view_)
        folder_drop_->attach(canvas_view_->viewport());
    // The cached size may equal the new one while the page differs, so the cache is dropped first
    // or the refresh would return early and keep the old picture.
    background_size_valid_ = false;
    refresh_background_for_scale();
}

// Renders the card page at the device pixels it covers on screen, then scales that picture back to
// the base size, so the scene's coordinates stay the same at every zoom.
void PinWindow::refresh_file_card_background()
{
    BackgroundItem* background = canvas_->scene()->background_item();
    if (!background || display_scale_x_ <= 0 || display_scale_y_ <= 0)
        return;
    const QSize shown(scaled_side(base_size_.width(), display_scale_x_),
                      scaled_side(base_size_.height(), display_scale_y_));
    const double ratio = devicePixelRatioF();
    // With a base width of 200, a display scale of 1.5 and a pixel ratio of 2, the shown width is
    // 300 and the wanted pixel width 600.
    const QSize pixels(qRound(shown.width() * ratio), qRound(shown.height() * ratio));
    // Rendering is skipped while the pixel size is unchanged; whoever changes the page itself has
    // to clear background_size_valid_.
    if (background_size_valid_ && pixels == background_size_)
        return;
    background_size_valid_ = true;
    background_size_ = pixels;
    // The page is drawn again for the shown size, so text and icons stay sharp at any zoom.
    QImage page = file_card_->render(shown, ratio);
    // The ratio is set back to 1 so that the transform alone does the scaling. A page 600 pixels
    // wide over a base of 200 gets the factor 1/3; a ratio left at 2 would shrink it a second
    // time.
    page.setDevicePixelRatio(1.0);
    const QTransform transform =
        QTransform::fromScale(base_size_.width() / double(page.width()), base_size_.height() / double(page.height()));
    background->set_display_pixmap(QPixmap::fromImage(page), transform);
}

// Takes a global position and returns the card's index, or -1 when there is no card page or view.
// Going through mapToScene undoes the view's zoom and turns, so the hit test works in unscaled
// page coordinates.
int PinWindow::file_card_index_at(QPoint global) const
{
    if (!file_card_ || !canvas_view_)
        return -1;
    const QPoint local = canvas_view_->viewport()->mapFromGlobal(global);
    return file_card_->index_at(canvas_view_->mapToScene(local));
}

// True means a card was hit and its file was asked to open; false leaves the event to the caller.
bool PinWindow::open_file_at(QPoint global)
{
    if (!file_selection_ || !file_selection_->is_active())
        return false;
    const int index = file_card_index_at(global);
    if (index < 0)
        return false;
    open_file(file_card_->paths[index]);
    return true;
}

// The left button over a card selects, opens and drags files, before any mouse binding.
bool PinWindow::on_file_card(const QMouseEvent* event) const
{
    // A move event carries no button in button(), so this answers true only for a press, release
    // or double click of the left button.
    if (!file_card_ || event->button() != Qt::LeftButton)
        return false;
    return file_card_index_at(event->globalPosition().toPoint()) >= 0;
}

// False when no card is selected, so that the caller can copy something else instead.
bool PinWindow::copy_selected_files()
{
    if (!file_selection_)
        return false;
    const QList<QString> paths = file_selection_->selected_paths();
    if (paths.isEmpty())
        return false;
    copy_files_to_clipboard(paths);
    return true;
}

// Copies the paths as text. With nothing selected it takes the path of every card, so a card page
// must be open by then.
void PinWindow::copy_file_card_paths()
{
    QList<QString> paths = file_selection_ ? file_selection_->selected_paths() : QList<QString>();
    if (paths.isEmpty())
        paths = file_card_->paths;
    copy_file_paths_to_clipboard(paths);
    show_indicator(velqa::tr("Text copied", CONTEXT));
}

void PinWindow::report_folder_drop(int operation, bool ok, const QStringList& missing)
{
    // A drop that fully worked stays silent. One that reports ok but lists missing items still
    // gets a message.
    if (closing_ || (ok && missing.isEmpty()))
        return;
    const bool move = operation == static_cast<int>(FolderDrop::Operation::move);
    QString text = move ? velqa::tr("Some items could not be moved", CONTEXT)
                        : velqa::tr("Some items could not be copied", CONTEXT);
    // Two missing items after a copy give "Some items could not be copied (2 no longer exist)" in
    // the untranslated text.
    if (!missing.isEmpty())
        text += QStringLiteral(" (%1)").arg(velqa::tr("%1 no longer exist", CONTEXT).arg(missing.size()));
    show_indicator(text, kIndicatorMs);
}

} // namespace velqa
