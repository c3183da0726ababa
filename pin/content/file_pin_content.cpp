/*
 * Shows a set of files as cards in a pin and lets the user select, open, copy, drag and drop onto
 * them. Mouse positions arrive in global coordinates, and index_at turns them into a card index
 * that the other methods use, with -1 for no card. PinFileSelection holds what is selected,
 * PinFileCard holds the paths and draws the page, and FolderDrop calls back through hooks when
 * files are dropped on a folder. shutdown() releases the drop handler and the selection, so many
 * methods test selection_ first.
 */
#include "pin/content/file_pin_content.h"

#include "canvas/canvas_view.h"
#include "canvas/items/background_item.h"
#include "pin/content/folder_drop.h"
#include "pin/content/pin_file_card.h"
#include "pin/content/pin_file_selection.h"
#include "pin/output/pin_output.h"
#include "pin/pin_context.h"
#include "pin/pin_geometry.h"
#include "pin/pin_parts.h"
#include "pin/toolbar/pin_context_menu.h"
#include "pin/toolbar/pin_file_menu.h"
#include "ui/drag_out_mime_data.h"
#include "ui/i18n.h"

#include <QMouseEvent>
#include <QPointer>
#include <QTransform>

namespace velqa {

namespace {

const char* const FILE_CONTENT_CONTEXT = "PinWindow";
constexpr int kIndicatorMs = 2000;

// Kind 2 is what describe() writes for this content. The shortcut is displayed only while no card
// is selected, since with a selection copy() takes the files instead.
const PinCommand FILE_PIN_ROWS[] = {
    {.id = "copy_cards_image",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Copy image"),
     .key = SettingKeyId::inapp_copy_pin,
     .key_shown = [](const PinMenuState& s) { return !s.has_selection; },
     .menu = PIN_MENU,
     .shown = [](const PinMenuState& s) { return s.kind == 2; },
     .run = run_on<&PinParts::output, &PinOutput::copy_image>},
};

} // namespace

std::span<const PinCommand> FilePinContent::commands()
{
    return FILE_PIN_ROWS;
}

// The card is copied, so the caller's may go. The selection gets a raw pointer to that copy, which
// therefore has to be made first and outlive it.
FilePinContent::FilePinContent(const PinContext& context, const PinFileCard& card, QPixmap first)
    : PinContent(context, std::move(first)), card_(std::make_unique<PinFileCard>(card)),
      selection_(std::make_unique<PinFileSelection>(context.window, context.view, context.modes, card_.get()))
{
    attach_folder_drop();
}

FilePinContent::~FilePinContent() = default;

void FilePinContent::attach_folder_drop()
{
    // The hooks may be called after this object is gone, so they hold a guarded pointer instead of
    // a plain this and test it.
    QPointer<FilePinContent> self(this);
    FolderDrop::Hooks hooks;
    hooks.folder_at = [self](QPoint global) -> QString {
        if (!self || !self->selection_ || !self->selection_->is_active())
            return {};
        const int index = self->index_at(global);
        const PinFileCard& files = *self->card_;
        // Only a folder's card takes a drop. No card, an index beyond is_dir or a plain file gives
        // an empty path, which means no target.
        if (index < 0 || index >= files.is_dir.size() || !files.is_dir[index])
            return {};
        return files.paths[index];
    };
    hooks.on_hover = [self](const QString& folder) {
        if (!self || !self->selection_)
            return;
        // An empty folder clears the highlight with -1, the same value indexOf gives for a path
        // that is not on the card.
        self->selection_->set_drop_hover(folder.isEmpty() ? -1 : self->card_->paths.indexOf(folder));
    };
    hooks.on_done = [self](FolderDrop::Operation operation, bool ok, const QStringList& missing) {
        if (self)
            self->report_folder_drop(operation == FolderDrop::Operation::move, ok, missing);
    };
    folder_drop_ = std::make_unique<FolderDrop>(std::move(hooks));
    // Drops are watched on the viewport, the widget that receives the view's drag events.
    if (CanvasView* view = context_.view)
        folder_drop_->attach(view->viewport());
}

// Draws the page again at the size it is shown in device pixels, then scales it back to the base
// size in the scene. If the item already has that size, nothing is drawn.
void FilePinContent::refresh_background()
{
    BackgroundItem* shown_item = background();
    const QSizeF scale = context_.display_scale;
    if (!shown_item || scale.width() <= 0 || scale.height() <= 0)
        return;
    const QSize base = context_.base_size;
    const QSize shown(scaled_side(base.width(), scale.width()), scaled_side(base.height(), scale.height()));
    const double ratio = context_.window.devicePixelRatioF();
    const QSize pixels(qRound(shown.width() * ratio), qRound(shown.height() * ratio));
    if (shows_size(pixels))
        return;
    // The page is drawn again for the shown size, so text and icons stay sharp at any zoom.
    QImage page = card_->render(shown, ratio);
    // With the ratio left on, the pixmap would be shrunk once by it and again by the transform. At
    // 1.0 the transform does all the scaling: a base 400 wide and a page 1200 pixels wide give a
    // factor of one third.
    page.setDevicePixelRatio(1.0);
    const QTransform transform =
        QTransform::fromScale(base.width() / double(page.width()), base.height() / double(page.height()));
    shown_item->set_display_pixmap(QPixmap::fromImage(page), transform);
}

void FilePinContent::shutdown()
{
    // The drop hooks use the selection, so the drop handler goes first.
    folder_drop_.reset();
    selection_.reset();
    PinContent::shutdown();
}

int FilePinContent::index_at(QPoint global) const
{
    const CanvasView* view = context_.view;
    if (!view)
        return -1;
    const QPoint local = view->viewport()->mapFromGlobal(global);
    // The point goes from global to viewport to scene coordinates, because the cards are laid out
    // in the scene and the view may be zoomed.
    return card_->index_at(view->mapToScene(local));
}

// Opens the card under the point, but only while the selection is active. False means that nothing
// was opened.
bool FilePinContent::open_at(QPoint global)
{
    if (!selection_ || !selection_->is_active())
        return false;
    const int index = index_at(global);
    if (index < 0)
        return false;
    open_file(card_->paths[index]);
    return true;
}

// The left button over a card selects, opens and drags files, before any mouse binding.
bool FilePinContent::takes_press(const QMouseEvent* event) const
{
    if (event->button() != Qt::LeftButton)
        return false;
    // A press beside the cards is not taken, nor is any other button.
    return index_at(event->globalPosition().toPoint()) >= 0;
}

void FilePinContent::click(QPoint global, Qt::KeyboardModifiers modifiers)
{
    // A click beside the cards is passed on as -1, so the selection hears of it too.
    if (selection_)
        selection_->click(index_at(global), modifiers);
}

bool FilePinContent::handle_key(QKeyEvent* event)
{
    return selection_ && selection_->handle_key(event);
}

void FilePinContent::focus_changed()
{
    if (selection_)
        selection_->update_view();
}

// Copies the selected files themselves. False means nothing was selected and the clipboard is
// untouched.
bool FilePinContent::copy()
{
    if (!selection_)
        return false;
    const QList<QString> paths = selection_->selected_paths();
    if (paths.isEmpty())
        return false;
    copy_files_to_clipboard(paths);
    return true;
}

bool FilePinContent::copy_own_text()
{
    QList<QString> paths = selection_ ? selection_->selected_paths() : QList<QString>();
    // Without a selection the paths of all the files are copied.
    if (paths.isEmpty())
        paths = card_->paths;
    copy_file_paths_to_clipboard(paths);
    context_.show_indicator(velqa::tr("Text copied", FILE_CONTENT_CONTEXT));
    return true;
}

void FilePinContent::report_folder_drop(bool move, bool ok, const QStringList& missing)
{
    // Full success is silent. Missing items are reported even when ok is true.
    if (context_.modes.closing || (ok && missing.isEmpty()))
        return;
    QString text = move ? velqa::tr("Some items could not be moved", FILE_CONTENT_CONTEXT)
                        : velqa::tr("Some items could not be copied", FILE_CONTENT_CONTEXT);
    // A move with two missing items reads "Some items could not be moved (2 no longer exist)".
    if (!missing.isEmpty())
        text += QStringLiteral(" (%1)").arg(velqa::tr("%1 no longer exist", FILE_CONTENT_CONTEXT).arg(missing.size()));
    context_.show_indicator(text, kIndicatorMs);
}

void FilePinContent::describe(PinMenuState& state) const
{
    state.kind = 2;
    // Reads selection_ directly, so it has to be called before shutdown().
    state.has_selection = !selection_->selected_paths().isEmpty();
}

void FilePinContent::add_menu_rows(QMenu* menu, QPoint global)
{
    add_file_menu_items(menu, *this, &context_.window, global);
}

// The files of the card under the press (with the selection it belongs to), else all of them.
QRectF FilePinContent::fill_drag_out(DragOutContent& content, QPoint press_global, const QString&)
{
    const int index = index_at(press_global);
    if (index < 0) {
        // A press beside the cards drags the whole pin's files, and the empty rectangle names no
        // particular area.
        content.files = QStringList(card_->paths.begin(), card_->paths.end());
        return {};
    }
    const QList<QString> paths = selection_->drag_paths(index);
    content.files = QStringList(paths.begin(), paths.end());
    // The rectangle covers the whole selection when the pressed card belongs to it, else just that
    // card's cell.
    if (selection_->is_active() && selection_->is_selected(index))
        return selection_->selection_rect();
    return QRectF(card_->cell_rect(index));
}

} // namespace velqa
