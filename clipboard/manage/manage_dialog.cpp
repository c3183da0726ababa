/*
 * Puts the manage window together from its parts, connects their signals and carries out what they
 * ask through ManageFrame. The selection in the shared context steers it: saving, deleting,
 * pinning and reloading follow the mode and ids held there, not the widgets. Each part that holds
 * content widgets forgets them in clear_detail before the detail column deletes them. One instance
 * is kept and closing only hides it. Hiding gives back the rows, thumbnails and detail widgets,
 * and the released flag makes the next show or navigation fill the lists again.
 */
#include "clipboard/manage/manage_dialog.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/clipboard_pins.h"
#include "clipboard/item_row_assets.h"
#include "clipboard/manage/content_list_item.h"
#include "clipboard/manage/group_row_cache.h"
#include "clipboard/manage/manage_content_form.h"
#include "clipboard/manage/manage_detail_pane.h"
#include "clipboard/manage/manage_file_form.h"
#include "clipboard/manage/manage_group_fields.h"
#include "clipboard/manage/manage_group_form.h"
#include "clipboard/manage/manage_group_list.h"
#include "clipboard/manage/manage_image_form.h"
#include "clipboard/manage/manage_import_export.h"
#include "clipboard/manage/manage_item_list.h"
#include "clipboard/manage/manage_lists.h"
#include "clipboard/manage/manage_row_delegates.h"
#include "clipboard/manage/reorder_list_view.h"
#include "core/logger.h"
#include "core/window_helpers.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/fluent_icon.h"
#include "ui/kit/fluent_title_bar.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/text_edit.h"
#include "ui/kit/themed_text_styles.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace velqa::clipboard {

namespace {

// Has static lifetime because tinted_fluent_icon is given its address.
const IconArg kSyncIcon = FluentIcon::Sync;

// The QPointer turns null by itself when the dialog is destroyed, so instance then makes a new
// one. It is returned by reference so that instance and destroy_instance can set it.
QPointer<ManageDialog>& single_dialog()
{
    static QPointer<ManageDialog> dialog;
    return dialog;
}

// The screen under the mouse cursor, else the primary one; null without screens.
QScreen* screen_for_showing()
{
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    return QGuiApplication::primaryScreen();
}

QString font_rule(int size)
{
    return QStringLiteral("%1px %2").arg(dialog_px(size)).arg(ui_font_family_css);
}

// Each arg call fills the lowest placeholders still open, so the chain must keep the order of the
// numbers: the two card colours are %1 and %2, the radius %3, the text colour and font %4 and %5,
// the padding %6. A number may occur several times, as %3 does. An inserted value must not itself
// hold a percent sign with a digit, or a later call would replace it.
QString dialog_style_sheet(const UIThemeTokens& t)
{
    return QStringLiteral("QWidget#ManagePanel, QWidget#ManageSidebar, QWidget#ManageListColumn, "
                          "QWidget#ManageDetailColumn, QWidget#ManageDetailContent { background: transparent; }\n"
                          "QListWidget, QListView#ManageGroupList, QListView#ManageItemList { background: "
                          "transparent; border: none; outline: none; }\n"
                          "QFrame#ManageSectionCard { background: %1; border: 1px solid %2; border-radius: %3px; }\n"
                          "QPushButton#ManageSidebarAction { background: transparent; border: none; "
                          "border-radius: %3px; color: %4; font: %5; padding: %6px %6px; text-align: left; }\n"
                          "QPushButton#ManageSidebarAction:hover { background: %7; }\n"
                          "QPushButton#ManageAddButton { background: %8; border: 1px solid %9; "
                          "border-bottom-color: %10; border-radius: %3px; color: %4; font: %5; min-height: %11px; }\n"
                          "QPushButton#ManageAddButton:hover { background: %12; }\n"
                          "QPushButton#ManageAddButton:pressed { background: %13; }\n"
                          "QPushButton#ManageAddButton:checked { background: %7; border-color: %14; }\n"
                          "QPushButton#ManageAddButton:disabled { background: %13; border-color: %9; color: %15; }\n")
        .arg(t.card_fill, t.card_stroke)
        .arg(dialog_px(4))
        .arg(t.text_primary, font_rule(14))
        .arg(dialog_px(12))
        .arg(t.subtle_fill_hover, t.control_fill, t.control_stroke, t.control_stroke_secondary)
        .arg(dialog_px(30))
        .arg(t.control_fill_hover, t.control_fill_pressed, kit_accent, t.text_disabled);
}

} // namespace

// Construction, parts and theme.

ManageDialog::ManageDialog(ClipboardManager* store, QWidget* parent)
    : FrostedFramelessDialog(parent), context_(store, *this, *this)
{
    auto* bar = new FluentTitleBar(this);
    apply_dialog_scale(bar);
    setTitleBar(bar);
    bar->double_click_maximizes = true;
    setWindowTitle(manage_tr("Clipboard Management"));
    // The size follows the available area of the chosen screen; without a screen it is left as it
    // is.
    if (!isVisible()) {
        if (QScreen* screen = screen_for_showing())
            sizing_.fit(*this, screen->availableGeometry().size());
    }
    setWindowFlags(windowFlags() | Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Changing the flags recreated the native window.
    frame.install();
    // The dialog outlives a close, since closeEvent only hides it and the same instance is shown
    // again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The parts come before the layout, because build_ui asks them for their widgets and connects
    // them to one another.
    build_parts();
    build_ui();
    apply_dialog_scale_recursive(this);
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    // Groups are filled before items, since the item list shows the current group, and the add
    // form follows because it adds to that group.
    lists_->refresh_groups();
    parts_.items->clear_search();
    lists_->refresh_contents();
    content_form_->show_add();
    // Applied once by hand, as theme_changed tells only of later changes.
    apply_theme(theme_tokens());
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, &ManageDialog::apply_theme);
}

// Defined here, where the types of the parts held by unique_ptr are complete.
ManageDialog::~ManageDialog() = default;

// The order follows the references: the lists need the group and item lists, the group form needs
// the detail pane, group fields and lists, and the content form needs the lists and the file and
// image forms. Parts made with new get the dialog as parent, the others belong to the unique_ptr
// members, and parts_ holds plain pointers to both.
void ManageDialog::build_parts()
{
    ClipboardManager* store = context_.store;
    parts_.groups = new ManageGroupList(this);
    parts_.items = new ManageItemList(store, this);
    parts_.import_export = new ManageImportExport(store, this);
    parts_.image_form = new ManageImageForm(store, this);
    parts_.file_form = new ManageFileForm(this);
    parts_.group_fields = new ManageGroupFields(store, this);
    detail_ = std::make_unique<ManageDetailPane>(*this);
    parts_.detail = detail_.get();
    lists_ = std::make_unique<ManageLists>(context_, *parts_.groups, *parts_.items);
    parts_.lists = lists_.get();
    group_form_ = std::make_unique<ManageGroupForm>(context_, *detail_, *parts_.groups, *parts_.group_fields, *lists_);
    parts_.group_form = group_form_.get();
    content_form_ = std::make_unique<ManageContentForm>(context_, *detail_, *lists_, *parts_.items, *parts_.file_form,
                                                        *parts_.image_form);
    parts_.content_form = content_form_.get();
}

void ManageDialog::build_ui()
{
    auto* layout = new QHBoxLayout(this);
    // The title bar lies over the dialog's own area, so the top margin leaves room for it. Without
    // a bar a height of 32 is used: unscaled, 32 + 6 gives a margin of 38.
    const int title_height = title_bar ? title_bar->height() : dialog_px(32);
    layout->setContentsMargins(dialog_px(10), title_height + dialog_px(6), 0, 0);
    layout->setSpacing(0);
    layout->addWidget(parts_.groups->build(this), 0);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("ManagePanel"));
    layout->addWidget(panel_, 1);
    auto* panel_layout = new QHBoxLayout(panel_);
    panel_layout->setContentsMargins(0, 0, 0, 0);
    panel_layout->setSpacing(0);
    panel_layout->addWidget(parts_.items->build(panel_), 0);
    ManageLists* lists = lists_.get();
    // Lets rows of the item list be dropped on a group. The function only answers whether a given
    // item may go to a given group; the move itself follows from item_dropped_on.
    parts_.groups->list()->set_external_source(parts_.items->list(), [lists](qint64 dragged_id, qint64 group_id) {
        return lists->can_move_item_to_group(dragged_id, group_id);
    });
    divider_ = new QFrame(panel_);
    divider_->setFixedWidth(1);
    panel_layout->addWidget(divider_);
    panel_layout->addWidget(detail_->build(panel_), 1);
    // The connections come last, because the detail pane's buttons are null until its build has
    // run.
    connect_lists();
    connect_forms();
}

// The receiver named in each connection is also its context object: when that part is destroyed
// the connection ends, so the lambda can't run with a dangling pointer to it.
void ManageDialog::connect_lists()
{
    ManageGroupList* groups = parts_.groups;
    ManageItemList* items = parts_.items;
    ManageLists* lists = lists_.get();
    ManageGroupForm* group_form = group_form_.get();
    ManageContentForm* content_form = content_form_.get();
    connect(groups->new_group_button(), &QPushButton::clicked, group_form, &ManageGroupForm::show_create);
    connect(groups->import_export_button(), &QPushButton::clicked, this,
            [this] { navigate_to(QStringLiteral("import_export")); });
    connect(groups->list(), &QAbstractItemView::doubleClicked, group_form,
            [group_form](const QModelIndex& row) { group_form->show_edit(row.data(kGroupIdRole).toLongLong()); });
    // This button edits the group whose items are listed, not the selected item. Without a current
    // group it does nothing.
    connect(items->edit_button(), &QPushButton::clicked, group_form, [this, group_form] {
        if (context_.selection.current_group)
            group_form->show_edit(*context_.selection.current_group);
    });
    // One Save button serves both kinds of form, and the mode at the time of the click decides.
    // The import_export mode matches neither, so a click there would save nothing.
    connect(detail_->save_button(), &QPushButton::clicked, this, [this] {
        if (context_.selection.detail_mode == u"group")
            group_form_->save();
        else if (context_.selection.detail_mode == u"content")
            content_form_->save();
    });
    // No row may stay selected or current while the add form is shown, or the list would point at
    // an item that isn't being edited.
    connect(items->add_button(), &QPushButton::clicked, content_form, [items, content_form] {
        items->list()->clearSelection();
        items->list()->set_current_row(-1);
        content_form->show_add();
    });
    // No id means that no group row is current; the item list is then left as it is.
    connect(groups->list(), &ReorderListView::current_id_changed, lists, [lists](std::optional<qint64> group_id) {
        if (group_id)
            lists->select_group(*group_id);
    });
    connect(groups->list(), &ReorderListView::item_moved, lists, &ManageLists::on_group_moved);
    // The lists are rebuilt only once the drop has returned to the dragging list.
    connect(groups->list(), &ReorderListView::item_dropped_on, lists, &ManageLists::move_item_to_group,
            Qt::QueuedConnection);
    connect(groups->list(), &QWidget::customContextMenuRequested, lists, &ManageLists::show_group_menu);
    // A click opens the item even when its row is already current, a case in which the current row
    // doesn't change.
    connect(items->list(), &QAbstractItemView::clicked, lists,
            [lists](const QModelIndex& row) { lists->open_item(row.data(kContentIdRole).toLongLong()); });
    // Covers the arrow keys, which change the current row without a click. The focus test leaves
    // out changes made while the focus is elsewhere, such as a refill of the list, which must not
    // replace the form shown.
    connect(items->list(), &ReorderListView::current_id_changed, lists, [items, lists](std::optional<qint64> item_id) {
        if (item_id && items->list()->hasFocus())
            lists->open_item(*item_id);
    });
    connect(items->list(), &ReorderListView::item_moved, lists, &ManageLists::on_item_moved);
    // The group list marks itself as a drop target just for the time an item is being dragged.
    connect(items->list(), &ReorderListView::drag_started, groups, [groups] { groups->set_drop_hint(true); });
    connect(items->list(), &ReorderListView::drag_finished, groups, [groups] { groups->set_drop_hint(false); });
    connect(items->list(), &QWidget::customContextMenuRequested, lists, &ManageLists::show_item_menu);
}

void ManageDialog::connect_forms()
{
    ManageLists* lists = lists_.get();
    // Listeners hear of the groups first and of the general change last, as ManageFrame asks for
    // its announcements. Then the dialog's own lists are filled, groups before items.
    connect(parts_.import_export, &ManageImportExport::imported, lists, [this, lists] {
        emit group_added();
        emit data_changed();
        lists->refresh_groups();
        lists->refresh_contents();
    });
    connect(parts_.group_fields, &ManageGroupFields::type_changed, group_form_.get(),
            &ManageGroupForm::on_type_changed);
    // The image form can switch Save off while it has nothing it can save. set_footer_buttons
    // switches it on again for the next form.
    connect(parts_.image_form, &ManageImageForm::save_allowed, detail_->save_button(), &QWidget::setEnabled);
    connect(parts_.image_form, &ManageImageForm::image_saved, content_form_.get(),
            &ManageContentForm::after_image_saved);
    // Connected once for the dialog's life, so the item is read at the click and not when the form
    // is built. With no item shown nothing happens.
    connect(detail_->pin_button(), &QPushButton::clicked, this, [this] {
        if (context_.selection.detail_item)
            create_pin_from_clipboard_item(*context_.selection.detail_item, context_.store, this, std::nullopt);
    });
    connect(detail_->delete_button(), &QPushButton::clicked, lists, &ManageLists::delete_current);
}

// Runs at construction and at each theme change. The widgets are restyled first, then the window's
// style sheet is replaced, then the parts that colour something themselves take the new tokens.
void ManageDialog::apply_theme(const UIThemeTokens& tokens)
{
    refresh_themed_widgets(*this);
    reapply_text_styles(this);
    // Set on the dialog, the sheet also reaches widgets added later, which match its rules by
    // class or object name.
    setStyleSheet(dialog_style_sheet(tokens) + text_edit_style_sheet(this) + scroll_bar_style_sheet());
    set_class_style_sheet(divider_, QStringLiteral("background: %1; border: none;").arg(tokens.divider));
    parts_.items->apply_theme(tokens);
    parts_.groups->import_export_button()->setIcon(tinted_fluent_icon(&kSyncIcon, tokens.text_primary));
    // The detail content takes its text styles once more now that the window's style sheet has
    // been replaced.
    reapply_text_styles(detail_->content());
    parts_.group_fields->apply_theme();
    // The refresh above visits descendants only, so the dialog's own frame needs a repaint of its
    // own.
    update();
}

// What the parts ask of the dialog.

void ManageDialog::show_group_form(std::optional<qint64> group_id)
{
    if (group_id)
        group_form_->show_edit(*group_id);
    else
        group_form_->show_create();
}

void ManageDialog::show_content_form(std::optional<qint64> item_id)
{
    if (item_id)
        content_form_->show_edit(*item_id);
    else
        content_form_->show_add();
}

// A part that keeps pointers to widgets in the detail content has to be told here, or it would
// hold them after the column lets them go.
void ManageDialog::clear_detail()
{
    // No late signal of a widget about to go may reach a handler.
    content_form_->forget_form();
    parts_.group_fields->forget_form();
    parts_.import_export->forget_page();
    parts_.file_form->forget_form();
    parts_.image_form->forget_form();
    // Comes last, since it detaches the widgets and queues their deletion.
    detail_->clear();
}

void ManageDialog::announce_group_added()
{
    emit group_added();
}

void ManageDialog::announce_content_added(qint64 group_id)
{
    emit content_added(group_id);
}

void ManageDialog::announce_data_changed()
{
    emit data_changed();
}

// The single instance, showing and navigation.

ManageDialog* ManageDialog::instance(ClipboardManager* store)
{
    QPointer<ManageDialog>& dialog = single_dialog();
    // The store counts only for the call that makes the dialog; later calls get the existing one
    // whatever store they pass. Null stands for the shared ClipboardManager.
    if (!dialog)
        dialog = new ManageDialog(store ? store : &ClipboardManager::instance());
    return dialog;
}

// Null when there is no dialog; unlike instance, this makes none.
ManageDialog* ManageDialog::existing_instance()
{
    return single_dialog();
}

// Returns whether the dialog was visible, so a hidden dialog and no dialog both give false.
bool ManageDialog::destroy_instance()
{
    QPointer<ManageDialog> dialog = single_dialog();
    // Emptied before the deferred deletion, so that a call of instance in between makes a new
    // dialog and doesn't return the one about to go.
    single_dialog() = nullptr;
    if (!dialog)
        return false;
    // Read before hide, after which it would be false.
    const bool visible = dialog->isVisible();
    dialog->hide();
    dialog->deleteLater();
    return visible;
}

void ManageDialog::show_and_raise()
{
    // Tested first because a minimized window still counts as visible. Restoring it keeps its
    // size, while a hidden one is fitted again to the screen the mouse is on now.
    if (isMinimized()) {
        showNormal();
    } else if (!isVisible()) {
        if (QScreen* screen = screen_for_showing())
            sizing_.fit(*this, screen->availableGeometry().size());
        show();
    }
    raise();
    activateWindow();
}

// Fills the lists again after release_caches, starting with the groups and then selecting the
// group that was current before. Does nothing while the lists are still held.
void ManageDialog::reload_if_released()
{
    if (!context_.selection.released)
        return;
    lists_->refresh_groups();
    lists_->select_group(context_.selection.current_group);
}

// False leads to the form of a new group, not to that of an existing one.
void ManageDialog::navigate(bool content)
{
    navigate_to(content ? QStringLiteral("content") : QStringLiteral("group"));
}

// The reload comes first, so that the page asked for is the last thing put into the detail column.
// A key other than group and import_export opens the add form.
void ManageDialog::navigate_to(const QString& key)
{
    reload_if_released();
    if (key == u"group")
        group_form_->show_create();
    else if (key == u"import_export")
        show_import_export_page();
    else
        content_form_->show_add();
}

// Follows the same steps as a form: mode, clear, title and footer, content, finish. The page is
// built between clear and finish, so that finish shows and scales its widgets.
void ManageDialog::show_import_export_page()
{
    lists_->leave_new_group();
    context_.selection.detail_mode = QStringLiteral("import_export");
    clear_detail();
    detail_->title_label()->setText(manage_tr("Import/Export"));
    detail_->note_label()->setText(manage_tr("Back up saved text content as CSV, or import it on another computer"));
    detail_->note_label()->show();
    detail_->set_footer_buttons(std::nullopt, false);
    parts_.items->list()->clearSelection();
    parts_.import_export->build_page(detail_->content(), detail_->layout());
    detail_->finish();
    // Comes after finish, which sets the scale and text styles that the widths depend on.
    parts_.import_export->fit_widths(detail_->content());
}

void ManageDialog::open_at_group(qint64 group_id)
{
    // Painting is held back while the lists and the form are filled, so the steps in between don't
    // flicker. The call that turns it on again must be reached on every path.
    setUpdatesEnabled(false);
    lists_->refresh_groups();
    lists_->select_group_row(group_id);
    group_form_->show_edit(group_id);
    setUpdatesEnabled(true);
    show_and_raise();
}

void ManageDialog::open_at_item(qint64 item_id, std::optional<qint64> group_id)
{
    setUpdatesEnabled(false);
    lists_->refresh_groups();
    // Without a group id the current group stays as it was.
    if (group_id)
        lists_->select_group_row(*group_id);
    // Set before the list is filled again, because the lists follow the selection.
    context_.selection.detail_item = item_id;
    lists_->refresh_contents();
    content_form_->show_edit(item_id);
    setUpdatesEnabled(true);
    show_and_raise();
}

// Drops ids that no longer exist, fills both lists and builds the form again in the same mode. If
// group 7 is shown and 7 is the deleted id, detail_group becomes empty and the form of a new group
// takes its place. The Import/Export page matches neither mode and is left alone.
void ManageDialog::reload_after_change(std::optional<qint64> deleted_group_id)
{
    ManageSelection& shown = context_.selection;
    setUpdatesEnabled(false);
    if (deleted_group_id) {
        if (shown.detail_group == deleted_group_id)
            shown.detail_group.reset();
        if (shown.current_group == deleted_group_id)
            shown.current_group.reset();
    }
    // The store is asked because an item can be gone without any group having been deleted.
    if (shown.detail_item && !context_.store->item(*shown.detail_item))
        shown.detail_item.reset();
    lists_->refresh_groups();
    lists_->refresh_contents();
    if (shown.detail_mode == u"group") {
        if (shown.detail_group)
            group_form_->show_edit(*shown.detail_group);
        else
            group_form_->show_create();
    } else if (shown.detail_mode == u"content") {
        if (shown.detail_item)
            content_form_->show_edit(*shown.detail_item);
        else
            content_form_->show_add();
    }
    setUpdatesEnabled(true);
}

// Window events.

void ManageDialog::paintEvent(QPaintEvent*)
{
    // panel_ is null until build_ui has made it; a paint before that gets an empty rectangle.
    paint_panel_window_frame(this, surface_radius(), panel_ ? panel_->geometry() : QRect(), dialog_px(8));
}

// Ignoring the event stops Qt from carrying on with the close. The hide is what releases the
// caches, through hideEvent.
void ManageDialog::closeEvent(QCloseEvent* event)
{
    hide();
    event->ignore();
}

void ManageDialog::showEvent(QShowEvent* event)
{
    FrostedFramelessDialog::showEvent(event);
    // Covers a plain show after the release, with no navigation before it to reload the lists.
    reload_if_released();
}

void ManageDialog::hideEvent(QHideEvent* event)
{
    FrostedFramelessDialog::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimized, and keeps
    // everything loaded. The flag stops a second release.
    if (event->spontaneous() || context_.selection.released)
        return;
    release_caches();
}

// The parts forget their widgets and the column is emptied before the rows and thumbnails go. The
// current group isn't reset here, so reload_if_released can select it again.
void ManageDialog::release_caches()
{
    clear_detail();
    parts_.items->release();
    clear_thumbnail_cache();
    context_.selection.released = true;
    schedule_working_set_trim(1500);
    log_debug(LogMessage("管理窗口已隐藏，已释放预览、列表和缩略图缓存"), QStringLiteral("Clipboard"));
}

} // namespace velqa::clipboard
