#include "clipboard/manage/manage_dialog.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/clipboard_pins.h"
#include "clipboard/item_predicates.h"
#include "clipboard/item_row_assets.h"
#include "clipboard/manage/content_list_item.h"
#include "clipboard/manage/group_icon_picker.h"
#include "clipboard/manage/group_row_cache.h"
#include "clipboard/manage/manage_dialog_sizing.h"
#include "clipboard/manage/manage_file_form.h"
#include "clipboard/manage/manage_group_fields.h"
#include "clipboard/manage/manage_group_list.h"
#include "clipboard/manage/manage_image_form.h"
#include "clipboard/manage/manage_import_export.h"
#include "clipboard/manage/manage_item_list.h"
#include "clipboard/manage/manage_row_delegates.h"
#include "clipboard/manage/option_card.h"
#include "clipboard/manage/reorder_list_view.h"
#include "core/logger.h"
#include "core/window_helpers.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/fluent_title_bar.h"
#include "ui/kit/inputs.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/themed_text_styles.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace velqa::clipboard {

namespace {

const IconArg kSyncIcon = FluentIcon::Sync;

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

void empty_layout(QLayout* layout)
{
    while (QLayoutItem* entry = layout->takeAt(0)) {
        if (QWidget* widget = entry->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout* nested = entry->layout()) {
            empty_layout(nested);
        }
        delete entry;
    }
}

} // namespace

QLabel* make_styled_label(QWidget* parent, int size, bool caption, const QString& extra, bool bold)
{
    auto* label = new PlainLabel(parent);
    apply_text_style(label, size, bold, extra, caption);
    return label;
}

// Construction, panes and theme.

ManageDialog::ManageDialog(ClipboardManager* store, QWidget* parent) : FrostedFramelessDialog(parent), store_(store)
{
    auto* bar = new FluentTitleBar(this);
    apply_dialog_scale(bar);
    setTitleBar(bar);
    bar->double_click_maximizes = true;
    setWindowTitle(tr_text("Clipboard Management"));
    if (!isVisible()) {
        if (QScreen* screen = screen_for_showing())
            fit_to_screen(screen->availableGeometry().size());
    }
    setWindowFlags(windowFlags() | Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Changing the flags recreated the native window.
    frame.install();
    setAttribute(Qt::WA_DeleteOnClose, false);
    build_ui();
    apply_dialog_scale_recursive(this);
    make_buttons_non_default();
    refresh_groups();
    items_->clear_search();
    refresh_contents();
    show_add_content_form();
    apply_theme(theme_tokens());
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, &ManageDialog::apply_theme);
}

ManageDialog::~ManageDialog() = default;

void ManageDialog::build_ui()
{
    auto* layout = new QHBoxLayout(this);
    const int title_height = title_bar ? title_bar->height() : dialog_px(32);
    layout->setContentsMargins(dialog_px(10), title_height + dialog_px(6), 0, 0);
    layout->setSpacing(0);
    groups_ = new ManageGroupList(this);
    items_ = new ManageItemList(store_, this);
    import_export_ = new ManageImportExport(store_, this);
    image_form_ = new ManageImageForm(store_, this);
    file_form_ = new ManageFileForm(this);
    group_fields_ = new ManageGroupFields(store_, this);
    layout->addWidget(groups_->build(this), 0);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("ManagePanel"));
    layout->addWidget(panel_, 1);
    auto* panel_layout = new QHBoxLayout(panel_);
    panel_layout->setContentsMargins(0, 0, 0, 0);
    panel_layout->setSpacing(0);
    panel_layout->addWidget(items_->build(panel_), 0);
    groups_->list()->set_external_source(items_->list(), [this](qint64 dragged_id, qint64 group_id) {
        return can_move_item_to_group(dragged_id, group_id);
    });
    divider_ = new QFrame(panel_);
    divider_->setFixedWidth(1);
    panel_layout->addWidget(divider_);
    panel_layout->addWidget(create_detail_column(), 1);
    connect_widgets();
}

QWidget* ManageDialog::create_detail_column()
{
    detail_column_ = new QWidget(panel_);
    detail_column_->setObjectName(QStringLiteral("ManageDetailColumn"));
    auto* layout = new QVBoxLayout(detail_column_);
    layout->setContentsMargins(dialog_px(28), dialog_px(18), dialog_px(28), dialog_px(20));
    layout->setSpacing(dialog_px(4));
    detail_title_label_ =
        make_styled_label(detail_column_, 20, false, QStringLiteral("font-family: %1;").arg(ui_font_family_css), true);
    detail_note_label_ = make_styled_label(detail_column_, 12, true);
    detail_note_label_->setWordWrap(true);
    detail_note_label_->hide();
    layout->addWidget(detail_title_label_);
    layout->addWidget(detail_note_label_);
    layout->addSpacing(dialog_px(8));

    auto* scroll = new QScrollArea(detail_column_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    detail_content_ = new QWidget(scroll);
    detail_content_->setObjectName(QStringLiteral("ManageDetailContent"));
    detail_layout_ = new QVBoxLayout(detail_content_);
    detail_layout_->setContentsMargins(0, 0, dialog_px(2), 0);
    detail_layout_->setSpacing(dialog_px(8));
    scroll->setWidget(detail_content_);
    layout->addWidget(scroll, 1);

    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(0, dialog_px(12), 0, 0);
    footer->setSpacing(dialog_px(8));
    created_time_label_ = make_styled_label(detail_column_, 12, true);
    created_time_label_->setWordWrap(true);
    created_time_label_->hide();
    footer->addWidget(created_time_label_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(dialog_px(10));
    buttons->addStretch();
    pin_button_ = new PushButton(tr_text("Pin to Screen"), detail_column_);
    delete_button_ = new PushButton(tr_text("Delete"), detail_column_);
    save_button_ = new PrimaryPushButton(tr_text("Save"), detail_column_);
    for (PushButton* button : {static_cast<PushButton*>(pin_button_), static_cast<PushButton*>(delete_button_),
                               static_cast<PushButton*>(save_button_)}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumWidth(dialog_px(96));
        button->hide();
        buttons->addWidget(button);
    }
    footer->addLayout(buttons);
    layout->addLayout(footer);
    return detail_column_;
}

void ManageDialog::connect_widgets()
{
    connect(groups_->new_group_button(), &QPushButton::clicked, this, &ManageDialog::show_create_group_form);
    connect(groups_->import_export_button(), &QPushButton::clicked, this,
            [this] { navigate_to(QStringLiteral("import_export")); });
    connect(groups_->list(), &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& row) { show_edit_group_form(row.data(kGroupIdRole).toLongLong()); });
    connect(items_->edit_button(), &QPushButton::clicked, this, [this] {
        if (current_group_)
            show_edit_group_form(*current_group_);
    });
    connect(save_button_, &QPushButton::clicked, this, &ManageDialog::on_save_clicked);
    connect(items_->add_button(), &QPushButton::clicked, this, [this] {
        items_->list()->clearSelection();
        items_->list()->set_current_row(-1);
        show_add_content_form();
    });
    connect(groups_->list(), &ReorderListView::current_id_changed, this, [this](std::optional<qint64> group_id) {
        if (group_id)
            select_group(*group_id);
    });
    connect(groups_->list(), &ReorderListView::item_moved, this, &ManageDialog::on_group_moved);
    // The lists are rebuilt only once the drop has returned to the dragging list.
    connect(groups_->list(), &ReorderListView::item_dropped_on, this, &ManageDialog::move_item_to_group,
            Qt::QueuedConnection);
    connect(groups_->list(), &QWidget::customContextMenuRequested, this, &ManageDialog::show_group_menu);
    connect(items_->list(), &QAbstractItemView::clicked, this,
            [this](const QModelIndex& row) { open_item(row.data(kContentIdRole).toLongLong()); });
    connect(items_->list(), &ReorderListView::current_id_changed, this, [this](std::optional<qint64> item_id) {
        if (item_id && items_->list()->hasFocus())
            open_item(*item_id);
    });
    connect(items_->list(), &ReorderListView::item_moved, this, &ManageDialog::on_item_moved);
    connect(items_->list(), &ReorderListView::drag_started, groups_, [this] { groups_->set_drop_hint(true); });
    connect(items_->list(), &ReorderListView::drag_finished, groups_, [this] { groups_->set_drop_hint(false); });
    connect(items_->list(), &QWidget::customContextMenuRequested, this, &ManageDialog::show_item_menu);
    connect(import_export_, &ManageImportExport::imported, this, [this] {
        emit group_added();
        emit data_changed();
        refresh_groups();
        refresh_contents();
    });
    connect(group_fields_, &ManageGroupFields::type_changed, this, [this] { on_group_type_changed(); });
    connect(image_form_, &ManageImageForm::save_allowed, save_button_, &QWidget::setEnabled);
    connect(image_form_, &ManageImageForm::image_saved, this, &ManageDialog::after_image_saved);
    connect(pin_button_, &QPushButton::clicked, this, [this] {
        if (detail_item_)
            create_pin_from_clipboard_item(*detail_item_, store_, this, std::nullopt);
    });
    connect(delete_button_, &QPushButton::clicked, this, &ManageDialog::delete_current);
}

void ManageDialog::apply_theme(const UIThemeTokens& tokens)
{
    apply_theme_to_children();
    reapply_text_styles(this);
    setStyleSheet(dialog_style_sheet(tokens) + text_edit_style_sheet(this) + scroll_bar_style_sheet());
    set_class_style_sheet(divider_, QStringLiteral("background: %1; border: none;").arg(tokens.divider));
    items_->apply_theme(tokens);
    groups_->import_export_button()->setIcon(tinted_fluent_icon(&kSyncIcon, tokens.text_primary));
    reapply_text_styles(detail_content_);
    group_fields_->apply_theme();
    update();
}

void ManageDialog::apply_theme_to_children()
{
    for (QWidget* widget : findChildren<QWidget*>()) {
        const QMetaObject* meta = widget->metaObject();
        if (meta->indexOfMethod("_apply_theme()") >= 0) {
            QMetaObject::invokeMethod(widget, "_apply_theme", Qt::DirectConnection);
        } else if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
            area->viewport()->update();
        } else {
            widget->update();
        }
    }
}

void ManageDialog::make_buttons_non_default()
{
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
}

void ManageDialog::finish_detail_pane()
{
    // Widgets added to the visible pane stay hidden until shown; those a form hid stay hidden.
    // Windows among the children (a combo box's drop-down) show only when asked: a drop-down
    // shown here would sit unseen as the active popup and take the page's next click.
    for (QWidget* widget : detail_content_->findChildren<QWidget*>()) {
        if (!widget->isWindow() && !widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
            widget->show();
    }
    apply_dialog_scale_recursive(detail_content_);
    for (QPushButton* button : detail_content_->findChildren<QPushButton*>())
        button->setAutoDefault(false);
    apply_theme_to_children();
    reapply_text_styles(detail_content_);
}

// The single instance, showing and sizing.

ManageDialog* ManageDialog::instance(ClipboardManager* store)
{
    QPointer<ManageDialog>& dialog = single_dialog();
    if (!dialog)
        dialog = new ManageDialog(store ? store : &ClipboardManager::instance());
    return dialog;
}

ManageDialog* ManageDialog::existing_instance()
{
    return single_dialog();
}

bool ManageDialog::destroy_instance()
{
    QPointer<ManageDialog> dialog = single_dialog();
    single_dialog() = nullptr;
    if (!dialog)
        return false;
    const bool visible = dialog->isVisible();
    dialog->hide();
    dialog->deleteLater();
    return visible;
}

void ManageDialog::show_and_raise()
{
    if (isMinimized()) {
        showNormal();
    } else if (!isVisible()) {
        if (QScreen* screen = screen_for_showing())
            fit_to_screen(screen->availableGeometry().size());
        show();
    }
    raise();
    activateWindow();
}

void ManageDialog::fit_to_screen(const QSize& available)
{
    const QSize minimum = manage_dialog_minimum_size(available.width(), available.height());
    setMinimumSize(minimum);
    const bool user_resized = automatic_size_recorded_ && size() != last_automatic_size_;
    const QSize target = user_resized ? size().boundedTo(available).expandedTo(minimum)
                                      : manage_dialog_default_size(available.width(), available.height());
    if (target != size())
        resize(target);
    if (!user_resized) {
        last_automatic_size_ = size();
        automatic_size_recorded_ = true;
    }
}

// Navigation.

void ManageDialog::reload_if_released()
{
    if (!released_)
        return;
    refresh_groups();
    select_group(current_group_);
}

void ManageDialog::navigate(bool content)
{
    navigate_to(content ? QStringLiteral("content") : QStringLiteral("group"));
}

void ManageDialog::navigate_to(const QString& key)
{
    reload_if_released();
    if (key == u"group")
        show_create_group_form();
    else if (key == u"import_export")
        show_import_export_page();
    else
        show_add_content_form();
}

void ManageDialog::show_import_export_page()
{
    leave_new_group_state();
    detail_mode_ = QStringLiteral("import_export");
    clear_detail_layout();
    detail_title_label_->setText(tr_text("Import/Export"));
    detail_note_label_->setText(tr_text("Back up saved text content as CSV, or import it on another computer"));
    detail_note_label_->show();
    set_footer_buttons(std::nullopt, false);
    items_->list()->clearSelection();
    import_export_->build_page(detail_content_, detail_layout_);
    finish_detail_pane();
    import_export_->fit_widths(detail_content_);
}

void ManageDialog::select_group_row(qint64 group_id)
{
    const int row = groups_->list()->row_of_id(group_id);
    if (row < 0)
        return;
    if (row == groups_->list()->current_row())
        select_group(group_id);
    else
        groups_->list()->set_current_row(row);
}

void ManageDialog::open_at_group(qint64 group_id)
{
    setUpdatesEnabled(false);
    refresh_groups();
    select_group_row(group_id);
    show_edit_group_form(group_id);
    setUpdatesEnabled(true);
    show_and_raise();
}

void ManageDialog::open_at_item(qint64 item_id, std::optional<qint64> group_id)
{
    setUpdatesEnabled(false);
    refresh_groups();
    if (group_id)
        select_group_row(*group_id);
    detail_item_ = item_id;
    refresh_contents();
    show_edit_content_form(item_id);
    setUpdatesEnabled(true);
    show_and_raise();
}

void ManageDialog::reload_after_change(std::optional<qint64> deleted_group_id)
{
    setUpdatesEnabled(false);
    if (deleted_group_id) {
        if (detail_group_ == deleted_group_id)
            detail_group_.reset();
        if (current_group_ == deleted_group_id)
            current_group_.reset();
    }
    if (detail_item_ && !store_->item(*detail_item_))
        detail_item_.reset();
    refresh_groups();
    refresh_contents();
    if (detail_mode_ == u"group") {
        if (detail_group_)
            show_edit_group_form(*detail_group_);
        else
            show_create_group_form();
    } else if (detail_mode_ == u"content") {
        if (detail_item_)
            show_edit_content_form(*detail_item_);
        else
            show_add_content_form();
    }
    setUpdatesEnabled(true);
}

void ManageDialog::select_group(std::optional<qint64> group_id)
{
    current_group_ = group_id;
    groups_->new_group_button()->setChecked(false);
    if (new_group_flag_) {
        new_group_flag_ = false;
        if (group_id)
            groups_->mark_current(group_id);
    }
    items_->clear_search();
    refresh_contents();
    show_add_content_form();
}

// The detail column.

void ManageDialog::clear_detail_layout()
{
    ++form_generation_;
    // No late signal of a widget about to go may reach a handler.
    for (QObject* widget : std::initializer_list<QObject*>{title_edit_, content_edit_}) {
        if (widget)
            widget->blockSignals(true);
    }
    title_edit_.clear();
    content_edit_.clear();
    group_fields_->forget_form();
    import_export_->forget_page();
    file_form_->forget_form();
    image_form_->forget_form();
    created_time_label_->clear();
    created_time_label_->hide();
    empty_layout(detail_layout_);
}

void ManageDialog::set_footer_buttons(const std::optional<QString>& save_text, bool show_delete)
{
    save_button_->setVisible(save_text.has_value());
    save_button_->setEnabled(true);
    save_button_->setToolTip(QString());
    if (save_text)
        save_button_->setText(*save_text);
    delete_button_->setVisible(show_delete);
    pin_button_->hide();
}

std::optional<ClipboardGroup> ManageDialog::current_group_info() const
{
    if (!current_group_)
        return std::nullopt;
    for (const ClipboardGroup& group : store_->groups()) {
        if (group.id == *current_group_)
            return group;
    }
    return std::nullopt;
}

std::optional<QString> ManageDialog::trimmed_or_none(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QString ManageDialog::tr_text(const char* source_text)
{
    return velqa::tr(source_text, "ManageDialog");
}

QPushButton* ManageDialog::pin_button() const
{
    return pin_button_;
}

QPushButton* ManageDialog::delete_button() const
{
    return delete_button_;
}

QPushButton* ManageDialog::save_button() const
{
    return save_button_;
}

LineEdit* ManageDialog::group_name_edit() const
{
    return group_fields_->name_edit();
}

QLabel* ManageDialog::content_title_label() const
{
    return items_->title_label();
}

// Window events.

void ManageDialog::paintEvent(QPaintEvent*)
{
    paint_panel_window_frame(this, surface_radius(), panel_ ? panel_->geometry() : QRect(), dialog_px(8));
}

void ManageDialog::closeEvent(QCloseEvent* event)
{
    hide();
    event->ignore();
}

void ManageDialog::showEvent(QShowEvent* event)
{
    FrostedFramelessDialog::showEvent(event);
    reload_if_released();
}

void ManageDialog::hideEvent(QHideEvent* event)
{
    FrostedFramelessDialog::hideEvent(event);
    if (event->spontaneous() || released_)
        return;
    release_caches();
}

void ManageDialog::release_caches()
{
    clear_detail_layout();
    items_->release();
    clear_thumbnail_cache();
    released_ = true;
    schedule_working_set_trim(1500);
    log_debug(LogMessage("管理窗口已隐藏，已释放预览、列表和缩略图缓存"), QStringLiteral("Clipboard"));
}

} // namespace velqa::clipboard
