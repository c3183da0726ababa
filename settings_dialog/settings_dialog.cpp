/*
 * Builds the settings window's frame and runs its life from construction to close. The constructor
 * makes the title bar, the save timer and then the layout, with the first page built and the other
 * slots left empty. Showing the window loads the store into the controls and takes that state as
 * the baseline; edits restart the timer, and its timeout, accepting, hiding or closing flushes
 * them. View state given to a hidden window waits for the next show. Theme changes restyle the
 * frame here, while pages restyle themselves.
 */
#include "settings_dialog/settings_dialog.h"

#include "input/editors/key_chip_line_edit.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/page_outline.h"
#include "settings_dialog/search/settings_search_box.h"
#include "settings_dialog/settings_page_kit.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/fluent_title_bar.h"
#include "ui/kit/inputs.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/navigation_panel.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/standard_dialog.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFile>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velqa {

namespace {

constexpr int kSaveDelayMs = 300;
constexpr int kWindowIconSize = 32;

QString tray_icon_path()
{
    return resource_path(QStringLiteral("svg/托盘.svg"));
}

} // namespace

QString settings_tr(const char* source_text)
{
    // The context is fixed, so the text of a string used by several pages is looked up in one
    // place in the translations.
    return velqa::tr(source_text, "SettingsDialog");
}

// The context receives this dialog as its host before the layout exists, so page_stack() is null
// until setup_ui has run. The order of the body matters: setup_ui reads the title bar's height,
// and apply_theme reads pages, so the theme is followed only after both exist.
SettingsDialog::SettingsDialog(ToolSettingsManager* settings_, const QString& hotkey, QWidget* parent)
    : FrostedFramelessDialog(parent), settings(settings_), context_(new PageContext(hotkey, *this, this))
{
    setup_title_bar();
    setWindowTitle(QStringLiteral("velqa"));
    place_on_screen();
    QFont dialog_font = font();
    dialog_font.setFamilies(ui_font_families());
    dialog_font.setPointSize(dialog_px(11));
    setFont(dialog_font);
    setObjectName(QStringLiteral("SettingsDialog"));

    save_timer = new QTimer(this);
    save_timer->setSingleShot(true);
    save_timer->setInterval(kSaveDelayMs);
    connect(save_timer, &QTimer::timeout, this, [this] { flush_pending_save(); });

    setup_ui();
    follow_theme(this, [this] { apply_theme(); });
}

SettingsDialog::~SettingsDialog()
{
    // A dialog deleted while shown gets no hide event of its own, so an edit still waiting for
    // its timer is written now, while every control is alive.
    if (save_timer && save_timer->isActive())
        flush_pending_save();
    // Builds still suspended own widgets parented to the stack; drop their frames first.
    pending_builds.clear();
}

void SettingsDialog::setup_title_bar()
{
    auto* bar = new FluentTitleBar(this);
    apply_dialog_scale_recursive(bar);
    setTitleBar(bar);
    // The settings window has no maximised form: the button stays hidden and a double click
    // on the caption does nothing.
    bar->maximize_button->hide();
    bar->double_click_maximizes = false;
    apply_title_bar_metrics();
    // Measured after the margins are set and the maximise button is hidden, since both change the
    // layout's size hint. setup_ui takes this height as the space to leave above its content.
    bar->setFixedHeight(bar->layout->sizeHint().height());
    for (QLabel* label : {bar->icon_label, bar->title_label}) {
        label->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(label, &QWidget::customContextMenuRequested, this,
                [this, label](const QPoint& pos) { show_developer_menu(label, pos); });
    }
    if (QFile::exists(tray_icon_path()))
        setWindowIcon(QIcon(tray_icon_path()));
}

void SettingsDialog::apply_title_bar_metrics()
{
    // Runs again on each theme change; a title bar of another class, or none, is left as it is.
    auto* bar = qobject_cast<FluentTitleBar*>(title_bar.data());
    if (!bar)
        return;
    bar->layout->setContentsMargins(dialog_px(14), 0, 0, 0);
    bar->title_label->setIndent(dialog_px(8));
}

void SettingsDialog::setup_ui()
{
    // The title bar lies over the dialog instead of in this layout, so the top margin keeps the
    // content clear of it.
    const int bar_height = title_bar ? title_bar->height() : 32;
    auto* main_layout = new QHBoxLayout(this);
    main_layout->setContentsMargins(dialog_px(10), bar_height + dialog_px(6), 0, 0);
    main_layout->setSpacing(0);

    auto* left = new QWidget(this);
    left_panel = left;
    left->setObjectName(QStringLiteral("SettingsLeftPanel"));
    left->setFixedWidth(dialog_px(246));
    auto* left_layout = new QVBoxLayout(left);
    left_layout->setContentsMargins(dialog_px(4), 0, dialog_px(4), dialog_px(8));
    left_layout->setSpacing(dialog_px(6));
    search_box = new SettingsSearchBox(left);
    search_box->entry_source = [this] { return search_entries(); };
    search_box->load_step = [this] { return search_load_step(); };
    search_box->on_entry_chosen = [this](const SettingsSearchEntry& entry) { open_search_entry(entry); };
    apply_dialog_scale_recursive(search_box);
    left_layout->addWidget(search_box);
    left_layout->addSpacing(dialog_px(4));
    navigation = create_navigation(left);
    setup_outline();
    left_layout->addWidget(navigation, 1);
    main_layout->addWidget(left);

    right_area = new QWidget(this);
    right_area->setObjectName(QStringLiteral("SettingsRightArea"));
    auto* right_layout = new QVBoxLayout(right_area);
    right_layout->setContentsMargins(dialog_px(24), dialog_px(14), dialog_px(4), 1);
    right_layout->setSpacing(dialog_px(2));

    page_title = new PlainLabel(settings_tr("Shortcuts"), right_area);
    page_title->setObjectName(QStringLiteral("SettingsPageTitle"));
    apply_page_title_style();

    pages = new QStackedWidget(right_area);
    // An empty widget per page makes the stack index equal the page number from the start, which
    // is what capture_view_state stores and show_page is given back.
    for (int i = 0; i < kSettingsPageCount; ++i)
        pages->addWidget(new QWidget(pages));
    build_page(0);

    auto* header = new QHBoxLayout();
    header->setSpacing(dialog_px(10));
    header->setContentsMargins(0, 0, dialog_px(18), 0);
    header->addWidget(page_title, 1);
    reset_button = new PushButton(settings_tr("Reset This Page"), right_area, FluentIcon::Sync);
    apply_dialog_scale_recursive(reset_button);
    reset_button->setCursor(Qt::PointingHandCursor);
    header->addWidget(reset_button, 0, Qt::AlignVCenter);
    right_layout->addLayout(header);
    right_layout->addWidget(pages, 1);
    main_layout->addWidget(right_area, 1);
    connect(reset_button, &QPushButton::clicked, this, &SettingsDialog::confirm_reset_current_page);

    apply_dialog_style_sheet();
    navigation->setCurrentItem(QStringLiteral("shortcuts"));
    outline->set_page(qobject_cast<QScrollArea*>(pages->currentWidget()), QStringLiteral("shortcuts"));
    // A first baseline from the freshly built controls; showEvent replaces it once the stored
    // values are loaded.
    baseline = collect_values();
}

void SettingsDialog::apply_page_title_style()
{
    apply_text_style(
        page_title, 28, true,
        QStringLiteral("font-family: %1; padding: 0 0 %2px 0;").arg(ui_font_families().value(0)).arg(dialog_px(2)),
        false);
}

void SettingsDialog::apply_dialog_style_sheet()
{
    // The window's own sheet is the same in both themes: a sheet set on the window re-polishes
    // every widget of every page, shown or hidden, which made a theme switch take half a second.
    // The colours go on the navigation panel and on each page, which restyles when it shows.
    set_style_sheet_if_changed(
        this,
        QStringLiteral("#SettingsDialog { background: transparent; border: none; }\n"
                       "QWidget#SettingsRightArea { background: transparent; border: none; }\n"
                       "QWidget#SettingsLeftPanel { background: transparent; border: none; border-radius: 12px; }\n"
                       "QStackedWidget { background: transparent; }\n"));
    if (left_panel)
        set_style_sheet_if_changed(left_panel, themed_part_style_sheet());
}

QString SettingsDialog::themed_part_style_sheet()
{
    return QStringLiteral("QLabel { color: %1; }\n").arg(settings_palette().text_primary) + scroll_bar_style_sheet() +
           QStringLiteral("\nQScrollBar::handle:vertical:disabled { background: transparent; }");
}

void SettingsDialog::follow_theme_on_page(QWidget* page)
{
    // The page's own rules (its scroll area's) stay in front of the themed ones.
    const QString own = page->styleSheet();
    // own is captured once, before any themed rules are added. Reading the page's sheet inside the
    // lambda would pick up the previous theme's rules and add another copy at each switch.
    const auto restyle = [page, own] {
        set_style_sheet_if_changed(page, own + QLatin1Char('\n') + themed_part_style_sheet());
        reapply_text_styles(page);
    };
    restyle();
    follow_theme(page, restyle);
}

void SettingsDialog::apply_theme()
{
    apply_title_bar_metrics();
    apply_dialog_style_sheet();
    // The pages restyle themselves, the hidden ones when they are next shown.
    QList<QWidget*> frame = findChildren<QWidget*>();
    // findChildren leaves out the dialog itself, so it is added by hand.
    frame.prepend(this);
    for (QWidget* widget : frame) {
        // isAncestorOf is false for the stack itself and for a separate window parented inside a
        // page, so those are still restyled here.
        if (!pages->isAncestorOf(widget))
            reapply_text_style(widget);
    }
    apply_page_title_style();
    update();
}

void SettingsDialog::place_on_screen()
{
    if (isVisible())
        return;
    // The window opens on the screen under the cursor. The primary screen stands in when the
    // cursor is on none, and without any screen the size and position stay untouched.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    fit_to_screen(available.width(), available.height());
    const QRect frame = frameGeometry();
    // A frame that already lies wholly inside the usable area of some screen keeps its position,
    // even if that is not the cursor's screen. Otherwise it is centred: a 1050 wide window on an
    // area starting at 1920 and 1920 wide goes to x = 1920 + 435 = 2355.
    for (QScreen* any : QGuiApplication::screens()) {
        if (any->availableGeometry().contains(frame))
            return;
    }
    move(available.left() + (available.width() - width()) / 2, available.top() + (available.height() - height()) / 2);
}

void SettingsDialog::fit_to_screen(int available_width, int available_height)
{
    const double s = DialogScaleManager::instance()->percent() / 100.0;
    // Capped by the screen, so the minimum never forces the window wider than the space it has.
    setMinimumWidth(std::min(available_width, dialog_px(561) + setting_card_min_width()));
    // A size other than the one this method last left counts as the user's choice: it is then only
    // cut down to the screen, never recomputed.
    const bool user_resized = fitted_size.set && QSize(fitted_size.width, fitted_size.height) != size();
    QSize target;
    if (user_resized) {
        target = size().boundedTo(QSize(available_width, available_height));
    } else {
        // Sizes are worked out at 100% scale and multiplied back. At 100%, an area of 1920 x 1032
        // gives 1050 x 750 and one of 2560 x 1392 gives 1150 x 900. At 150% the latter counts as
        // about 1707 x 928, giving 1050 x 706, so 1575 x 1059 on screen. The height has an upper
        // limit but no lower one.
        const int w = std::clamp(static_cast<int>((available_width / s - 1920) * 100 / 640 + 1050), 1050, 1150);
        const int h = std::min(static_cast<int>((available_height / s - 1032) * 150 / 360 + 750), 900);
        target = QSize(static_cast<int>(round_half_even(w * s)), static_cast<int>(round_half_even(h * s)))
                     .boundedTo(QSize(available_width, available_height));
    }
    if (target != size())
        resize(target);
    // Stores the size the window really took, which the minimum width can make larger than target;
    // storing target would make the next call mistake that for a user's resize.
    if (!user_resized)
        fitted_size = {width(), height(), true};
}

SettingsViewState SettingsDialog::capture_view_state() const
{
    SettingsViewState state;
    state.page = pages->currentIndex();
    state.route = current_route;
    if (auto* area = qobject_cast<QScrollArea*>(pages->currentWidget()))
        state.scroll = area->verticalScrollBar()->value();
    // A hidden window reports no position, so restoring its state leaves placement alone.
    if (isVisible()) {
        state.position = pos();
        state.has_position = true;
    }
    return state;
}

void SettingsDialog::restore_view_state(const SettingsViewState& state)
{
    // The position applies at once even when hidden; page and scroll wait for showEvent, which
    // loads the controls first.
    if (state.has_position)
        move(state.position);
    if (isVisible())
        apply_view_state(state);
    else
        pending_view_state = state;
}

void SettingsDialog::apply_view_state(const SettingsViewState& state)
{
    if (state.page == kDeveloperPage)
        show_developer_page();
    else
        show_page(state.page, state.route);
    QPointer<QScrollArea> area = qobject_cast<QScrollArea*>(pages->currentWidget());
    const int scroll = state.scroll;
    // Set from the event loop, once the page just shown has had a chance to be laid out. A scroll
    // bar clamps to its current range, so a value of 600 set while the maximum is still 0 would be
    // lost. The pointer is guarded because the page may be gone by then.
    QTimer::singleShot(0, this, [area, scroll] {
        if (area)
            area->verticalScrollBar()->setValue(scroll);
    });
}

void SettingsDialog::install_window_icon()
{
    // An unreadable image leaves the icon set with the title bar in place.
    QSvgRenderer renderer(tray_icon_path());
    if (!renderer.isValid())
        return;
    QPixmap pixmap(kWindowIconSize, kWindowIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QSizeF size = renderer.defaultSize();
    // Scaled to fit the square and centred: a 24 x 12 drawing becomes 32 x 16, drawn 8 pixels
    // down.
    size.scale(kWindowIconSize, kWindowIconSize, Qt::KeepAspectRatio);
    renderer.render(&painter,
                    QRectF(QPointF((kWindowIconSize - size.width()) / 2, (kWindowIconSize - size.height()) / 2), size));
    // Painting must end before the pixmap is handed to the icon.
    painter.end();
    setWindowIcon(QIcon(pixmap));
}

void SettingsDialog::schedule_save()
{
    // start() restarts a running timer, so edits at 0, 200 and 400 ms lead to one save at 700 ms.
    // The check covers calls made before the constructor has created the timer.
    if (save_timer)
        save_timer->start();
}

bool SettingsDialog::save_scheduled() const
{
    return save_timer && save_timer->isActive();
}

void SettingsDialog::refresh_external_state()
{
    context_->run_refreshes();
}

void SettingsDialog::accept()
{
    flush_pending_save();
    FrostedFramelessDialog::accept();
}

void SettingsDialog::showEvent(QShowEvent* event)
{
    // A spontaneous show comes from the window system, as when a minimised window returns.
    // Reloading then would be needless, so the controls are left as they are.
    if (event->spontaneous()) {
        FrostedFramelessDialog::showEvent(event);
        return;
    }
    apply_dialog_style_sheet();
    refresh_external_state();
    // The order counts: the baseline must be taken from the loaded values, or the next save would
    // see the load as edits. The timer is stopped last because showing values can set off the
    // controls' change signals and start it.
    load_settings();
    take_shown_as_saved();
    save_timer->stop();
    FrostedFramelessDialog::showEvent(event);
    install_window_icon();
    if (pending_view_state) {
        // Painting is held back until page and scroll are in place, so the default view does not
        // flash up. The call that turns it on again is queued after the one apply_view_state
        // queues for the scroll.
        setUpdatesEnabled(false);
        // Emptied as it is taken, so a later opening does not jump back to the same view.
        const SettingsViewState state = *std::exchange(pending_view_state, std::nullopt);
        apply_view_state(state);
        QTimer::singleShot(0, this, [guard = QPointer<SettingsDialog>(this)] {
            if (guard)
                guard->setUpdatesEnabled(true);
        });
    }
}

void SettingsDialog::hideEvent(QHideEvent* event)
{
    flush_pending_save();
    // A closed window starts its next opening without the last search; minimising keeps it.
    if (search_box && !event->spontaneous())
        search_box->line_edit()->clear();
    if (title_bar) {
        // A button whose click hid the window could otherwise still be drawn pressed at the next
        // opening.
        for (TitleBarButton* button : title_bar->findChildren<TitleBarButton*>()) {
            button->setDown(false);
            button->update();
        }
    }
    FrostedFramelessDialog::hideEvent(event);
}

void SettingsDialog::closeEvent(QCloseEvent* event)
{
    flush_pending_save();
    // Accepted without the base class; QWidget::close then hides the window, so hideEvent follows.
    event->accept();
}

void SettingsDialog::changeEvent(QEvent* event)
{
    FrostedFramelessDialog::changeEvent(event);
    // This event also arrives when the window loses activation; only gaining it refreshes what may
    // have changed outside.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refresh_external_state();
}

bool SettingsDialog::event(QEvent* event)
{
    if (event->type() == idle_work_event_type()) {
        if (schedule_.pass()) {
            idle_build_step();
        } else {
            // When the schedule does not let the step run yet, the event is posted again at
            // priority -2, behind events posted at normal priority.
            QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(idle_work_event_type())), -2);
        }
        return true;
    }
    // Ctrl+F reaches the search field from anywhere in the window, except from a field that
    // records key chords, where it is a chord being recorded.
    if (event->type() == QEvent::ShortcutOverride && search_box &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Find) && !qobject_cast<KeyChipLineEdit*>(focusWidget())) {
        // Accepting the override keeps Ctrl+F from being handled as a shortcut elsewhere.
        // Selecting the old text lets typing replace it.
        search_box->line_edit()->setFocus(Qt::ShortcutFocusReason);
        search_box->line_edit()->selectAll();
        event->accept();
        return true;
    }
    return FrostedFramelessDialog::event(event);
}

void SettingsDialog::paintEvent(QPaintEvent*)
{
    paint_panel_window_frame(this, surface_radius(), right_area ? right_area->geometry() : QRect(), dialog_px(8));
}

void SettingsDialog::resizeEvent(QResizeEvent* event)
{
    FrostedFramelessDialog::resizeEvent(event);
    // No layout holds the title bar, so its width has to follow the window by hand.
    if (title_bar)
        title_bar->resize(width(), title_bar->height());
}

} // namespace velqa
