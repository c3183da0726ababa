// The history window's frame: construction, the widget tree, showing, hiding, closing, the stored
// geometry and the window-level events.
#include "clipboard/history/clipboard_window.h"

#include "clipboard/clipboard_data_notifier.h"
#include "clipboard/clipboard_manager.h"
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/clipboard_item_delegate.h"
#include "clipboard/history/clipboard_mouse_controller.h"
#include "clipboard/history/clipboard_shortcut_handler.h"
#include "clipboard/history/group_bar.h"
#include "clipboard/history/history_actions.h"
#include "clipboard/history/history_drag.h"
#include "clipboard/history/history_list_rows.h"
#include "clipboard/history/history_search_row.h"
#include "clipboard/history/history_window_parts.h"
#include "clipboard/history/preview_image_loader.h"
#include "clipboard/history/preview_popup.h"
#include "clipboard/history/quick_edit_popup.h"
#include "clipboard/history/selection_bar.h"
#include "clipboard/history/selection_manager.h"
#include "clipboard/item_row_assets.h"
#include "clipboard/theme/theme_manager.h"
#include "core/logger.h"
#include "input/shortcut_manager.h"
#include "platform/integration.h"
#include "platform/window_system.h"
#include "settings/tool_settings_manager.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/inputs.h"
#include "ui/ui_scale_manager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

namespace velqa::clipboard {

namespace {

const char* const kContext = "ClipboardWindow";
const QString kClipboardWindowTag = QStringLiteral("Clipboard");
constexpr int kDefaultHeight = 600;
constexpr int kHideDelayMs = 100;
constexpr int kResizeBorder = 8;

bool within(const QObject* object, const QObject* ancestor)
{
    for (; object; object = object->parent()) {
        if (object == ancestor)
            return true;
    }
    return false;
}

bool compositor_running()
{
    const auto windows = platform::integration().window_system();
    return !windows || windows->compositor_running();
}

} // namespace

ClipboardWindow::ClipboardWindow(QWidget* parent)
    : QWidget(parent), store_(&ClipboardManager::instance()), controller_(new ClipboardController(store_, this))
{
    const ToolSettingsManager* settings = ToolSettingsManager::instance();
    geometry_store_ = std::make_unique<QSettings>(settings->store()->fileName(), QSettings::IniFormat);
    geometry_store_->beginGroup(QStringLiteral("clipboard_window"));
    inactive_check_ = new QTimer(this);
    inactive_check_->setSingleShot(true);
    connect(inactive_check_, &QTimer::timeout, this, &ClipboardWindow::hide_if_inactive);
    connect_controller();
    connect(this, &ClipboardWindow::new_item_received, this, [this](const std::optional<ClipboardItem>& item) {
        controller_->pages().handle_new_item(isVisible(), item);
    });
    // The data folder's move closes the store: a shown window closes first, and any window reloads
    // the data open after it when it shows.
    const ClipboardDataNotifier* data = &ClipboardDataNotifier::instance();
    connect(data, &ClipboardDataNotifier::data_closing, this, [this] {
        if (isVisible())
            close();
    });
    connect(data, &ClipboardDataNotifier::data_reopened, this,
            [this] { refresh_if_visible(QStringLiteral("Clipboard storage")); });
    connect(data, &ClipboardDataNotifier::import_removed, this, &ClipboardWindow::on_import_removed);
    can_drag = [this](QObject* watched, QPoint) { return move_handle_ && within(watched, move_handle_); };
    setup_frameless(this, kResizeBorder);
    theme_ = ThemeManager::instance()->theme();
    connect(ThemeManager::instance(), &ThemeManager::theme_changed, this, &ClipboardWindow::set_theme);
    // The settings dialog announces a saved font size or opacity here; the window's own panel
    // has applied its choice already when it announces it.
    connect(ThemeManager::instance(), &ThemeManager::font_size_changed, this, [this](int size) {
        if (size == font_size_)
            return;
        font_size_ = size;
        delegate_->set_font_size(size);
        rebuild_list();
    });
    connect(ThemeManager::instance(), &ThemeManager::opacity_changed, this, [this](int value) {
        if (value == opacity_)
            return;
        opacity_ = value;
        apply_surface_styles();
        rebuild_list();
    });
    connect(UIScaleManager::instance(), &UIScaleManager::scale_changed, this, [this] {
        apply_scale();
        apply_theme();
    });
    if (I18nSignals* signals_object = i18n_state().signals_object) {
        connect(signals_object, &I18nSignals::language_changed, this, [this] {
            search_->update_date_locale();
            retranslate_ui();
        });
    }
    compositing_ = compositor_running();
    reload_appearance_settings();
    load_geometry();
    setup_ui();
    apply_theme();
    // The hover preview reads stored images and files in the background through this window's store.
    PreviewPopup::instance()->set_image_source(new PreviewImageLoader(store_, this));
    shortcut_handler_ = std::make_unique<ClipboardShortcutHandler>(*actions_, *actions_);
    // The in-app keys leave a line edit its typing; the search key is the one way out of it.
    search_->edit()->installEventFilter(this);
    controller_->paste().set_own_window_filter([this](quintptr handle) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->internalWinId() == static_cast<WId>(handle))
                return widget == this || within(this, widget) || within(widget, this);
        }
        return false;
    });
}

ClipboardWindow::~ClipboardWindow()
{
    ShortcutManager::instance()->unregister_handler(shortcut_handler_.get());
    PreviewPopup::instance()->set_enabled(false);
}

void ClipboardWindow::setup_ui()
{
    setWindowTitle(velqa::tr("Clipboard History", kContext));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Without a compositor translucent pixels come out black: the window stays opaque.
    setAttribute(Qt::WA_TranslucentBackground, compositing_);
    resize(width_, height_);
    setMinimumSize(390, 400);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    main_container_ = new QFrame(this);
    main_container_->setObjectName(QStringLiteral("mainContainer"));
    outer->addWidget(main_container_);
    auto* container_layout = new QHBoxLayout(main_container_);
    container_layout->setContentsMargins(0, 0, 0, 0);
    container_layout->setSpacing(0);
    auto* content = new QWidget(main_container_);
    // The content widget alone, by its class: a bare rule would reach every widget below it, and
    // through them the tool tips and the dialogs they open, which then lose their grounds.
    set_class_style_sheet(content, QStringLiteral("background: transparent;"));
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(0, 0, 0, 0);
    content_layout->setSpacing(0);

    rows_ = new HistoryListRows(content, controller_, theme_, font_size_);
    list_ = rows_->list();
    delegate_ = rows_->delegate();
    list_->viewport()->installEventFilter(this);
    make_empty_word();
    connect(rows_, &HistoryListRows::rebuild_requested, this, &ClipboardWindow::rebuild_list);
    selection_ = new SelectionManager(
        list_, [this](qint64 id) { return controller_->rows().loaded_item(id); }, PreviewPopup::instance());
    selection_->setParent(this);
    rows_->set_selection(selection_);
    connect(selection_, &SelectionManager::item_activated, this, [this](qint64 id) { actions_->paste_item(id); });
    drag_ = new HistoryDrag(this, store_, &controller_->rows(), selection_, rows_, theme_);
    connect(list_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        if (const QListWidgetItem* row = list_->itemAt(position))
            show_item_context_menu(row->data(Qt::UserRole).toLongLong(), position);
    });

    stack_ = new QStackedWidget(content);
    stack_->addWidget(list_);
    search_ = new HistorySearchRow(this, &controller_->pages(), selection_);
    connect(search_->menu_button(), &QPushButton::clicked, this, &ClipboardWindow::show_main_menu);
    content_layout->addWidget(stack_, 1);
    content_layout->addWidget(search_->filter_row());
    content_layout->addWidget(search_->search_row());
    container_layout->addWidget(content, 1);
    make_parts(container_layout, content, content_layout);
    // The actions act on the parts, and the mouse and the group bar run them.
    actions_ =
        std::make_unique<HistoryActions>(static_cast<HistoryWindowView&>(*this),
                                         HistoryActionParts{store_, controller_, selection_, drag_, parts_, search_});
    mouse_ = new ClipboardMouseController(this, list_, selection_, *actions_);
    parts_->group_bar()->set_commands(actions_.get());
    apply_scale();
    track_mouse_of(this);
}

void ClipboardWindow::make_parts(QBoxLayout* row, QWidget* content, QBoxLayout* column)
{
    parts_ =
        new HistoryWindowParts(*this, controller_, theme_,
                               {stack_, list_, row, content, column, search_->search_row(), search_->edit()}, this);
    connect(selection_, &SelectionManager::marks_changed, parts_->selection_bar(), &SelectionBar::set_count);
    connect(selection_, &SelectionManager::request_group_switch, parts_->group_bar(), &GroupBar::switch_group);
    connect(search_, &HistorySearchRow::emoji_toggled, parts_, [this](bool on) {
        if (on)
            parts_->enter_emoji_page();
        else
            parts_->leave_emoji_page();
    });
    connect(search_, &HistorySearchRow::emoji_search_changed, parts_, &HistoryWindowParts::set_emoji_search);
    connect(search_, &HistorySearchRow::strip_toggled, parts_, &HistoryWindowParts::set_strip_open);
}

void ClipboardWindow::paste_marked()
{
    actions_->paste_selection();
}

void ClipboardWindow::save_marked()
{
    actions_->save_marked();
}

void ClipboardWindow::show_marked_menu(QPoint global)
{
    // In the list's coordinates, like every item menu.
    show_marked_context_menu(selection_->marked_ids(), list_->mapFromGlobal(global));
}

void ClipboardWindow::clear_marks()
{
    selection_->clear_marks();
}

void ClipboardWindow::hide_window()
{
    hide();
}

void ClipboardWindow::group_shown()
{
    search_->update_filter_type_button();
    list_->viewport()->update();
}

void ClipboardWindow::emoji_page_shown(bool shown)
{
    search_->set_emoji_mode(shown);
}

void ClipboardWindow::toggle_search_focus()
{
    // The emoji page moves the focus between the search box and its grid on the search key.
    if (parts_->emoji_mode())
        parts_->handle_emoji_key(0, true);
    else
        search_->toggle_focus(list_);
}

void ClipboardWindow::drop_pending_click()
{
    mouse_->cancel_pending_click();
}

void ClipboardWindow::load_geometry()
{
    const ToolSettingsManager* settings = ToolSettingsManager::instance();
    const int default_width = settings->clipboard_window_width();
    const int default_height = settings->value(QStringLiteral("clipboard_window_height"), kDefaultHeight).toInt();
    bool ok = false;
    const int x = geometry_store_->value(QStringLiteral("window/x")).toInt(&ok);
    saved_x_ = ok ? std::optional(x) : std::nullopt;
    const int y = geometry_store_->value(QStringLiteral("window/y")).toInt(&ok);
    saved_y_ = ok ? std::optional(y) : std::nullopt;
    const int width = geometry_store_->value(QStringLiteral("window/width"), default_width).toInt(&ok);
    width_ = ok && width > 0 ? width : default_width;
    const int height = geometry_store_->value(QStringLiteral("window/height"), default_height).toInt(&ok);
    height_ = ok && height > 0 ? height : default_height;
}

void ClipboardWindow::save_geometry()
{
    saved_x_ = x();
    saved_y_ = y();
    geometry_store_->setValue(QStringLiteral("window/x"), x());
    geometry_store_->setValue(QStringLiteral("window/y"), y());
    geometry_store_->setValue(QStringLiteral("window/width"), width());
    geometry_store_->setValue(QStringLiteral("window/height"), height());
    geometry_store_->sync();
}

void ClipboardWindow::showEvent(QShowEvent* event)
{
    // A check left by the last showing's loss of activation would hide this showing before the
    // window manager activates it: a quick reopen through the hotkey vanished at once.
    inactive_check_->stop();
    PreviewPopup::instance()->set_enabled(true);
    setWindowOpacity(0.0);
    shortcut_handler_->reload_bindings();
    // A row's label is the key that picks it, in whichever pick mode is set.
    delegate_->set_labels(shortcut_handler_->pick_alphabet());
    ShortcutManager::instance()->register_handler(shortcut_handler_.get());
    reset_drag_state();
    selection_->reset();
    controller_->on_window_shown();
    QElapsedTimer elapsed;
    elapsed.start();
    QWidget::showEvent(event);
    list_->setFocus(Qt::OtherFocusReason);
    parts_->on_shown();
    place_on_show();
    QTimer::singleShot(0, this, [this] { setWindowOpacity(1.0); });
    log_debug(LogMessage("⏱️ 打开窗口耗时: {elapsed_ms:.1f} ms",
                         {{QStringLiteral("elapsed_ms"), static_cast<double>(elapsed.nsecsElapsed()) / 1e6}}),
              kClipboardWindowTag);
}

void ClipboardWindow::hideEvent(QHideEvent* event)
{
    parts_->on_hidden();
    PreviewPopup::instance()->set_enabled(false);
    if (quick_edit_popup_)
        quick_edit_popup_->commit();
    reset_drag_state();
    controller_->on_window_hidden();
    // The decoded thumbnails are drawn only while the list shows: they go with the window.
    clear_thumbnail_cache();
    if (!ToolSettingsManager::instance()->clipboard_preserve_search() && !search_->edit()->text().isEmpty())
        search_->edit()->clear();
    save_geometry();
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    QWidget::hideEvent(event);
}

void ClipboardWindow::closeEvent(QCloseEvent* event)
{
    PreviewPopup::instance()->set_enabled(false);
    ShortcutManager::instance()->unregister_handler(shortcut_handler_.get());
    save_geometry();
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    emit closed();
    QWidget::closeEvent(event);
}

void ClipboardWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && inactive_check_)
        inactive_check_->start(kHideDelayMs);
}

void ClipboardWindow::hide_if_inactive()
{
    if ((drag_ && drag_->running()) || isActiveWindow() ||
        !ToolSettingsManager::instance()->clipboard_close_after_paste())
        return;
    for (QWidget* active :
         {QApplication::activePopupWidget(), QApplication::activeModalWidget(), QApplication::activeWindow()}) {
        if (active && within(active, this))
            return;
    }
    hide();
}

void ClipboardWindow::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    QWidget* focus = QApplication::focusWidget();
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && !within(focus, list_)) {
        list_->setFocus(Qt::OtherFocusReason);
        selection_->move_cursor(key == Qt::Key_Up ? -1 : 1);
        return;
    }
    QWidget::keyPressEvent(event);
}

void ClipboardWindow::leaveEvent(QEvent* event)
{
    if (!is_dragging() && resize_edge().isEmpty())
        unsetCursor();
    QWidget::leaveEvent(event);
}

void ClipboardWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    list_->viewport()->update();
}

bool ClipboardWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The window filters its own events from its construction on, before the list exists.
    if (list_ && watched == list_->viewport()) {
        rows_->on_viewport_event(event);
        if (type == QEvent::Resize)
            update_empty_word();
    }
    if (type == QEvent::KeyPress && search_ && watched == search_->edit() && shortcut_handler_ &&
        shortcut_handler_->is_search_focus_key(static_cast<QKeyEvent*>(event))) {
        toggle_search_focus();
        return true;
    }
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove) &&
        search_->is_date_widget(watched))
        return false;
    return handle_frameless_event(watched, event);
}

void ClipboardWindow::start_item_drag(qint64 id)
{
    if (drag_->run(id))
        hide_if_inactive();
}

void ClipboardWindow::refresh_if_visible(const QString& reason)
{
    if (isVisible()) {
        controller_->pages().reload();
        return;
    }
    log_debug(
        LogMessage("{reason_text} 当前窗口不可见，跳过刷新界面",
                   {{QStringLiteral("reason_text"), reason.isEmpty() ? QStringLiteral("Clipboard data") : reason}}),
        kClipboardWindowTag);
}

void ClipboardWindow::reload_appearance_settings()
{
    const ToolSettingsManager* settings = ToolSettingsManager::instance();
    opacity_ = settings->clipboard_window_opacity();
    font_size_ = settings->clipboard_font_size();
}

void ClipboardWindow::retranslate_ui()
{
    if (!search_)
        return;
    setWindowTitle(velqa::tr("Clipboard History", kContext));
    empty_word_->setText(velqa::tr("No items", kContext));
    search_->retranslate();
    parts_->retranslate();
}

} // namespace velqa::clipboard
