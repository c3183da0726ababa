#include "clipboard/history/history_search_row.h"

#include "clipboard/history/history_filters.h"
#include "clipboard/history/history_pages.h"
#include "clipboard/history/selection_manager.h"
#include "clipboard/item_row_assets.h"
#include "clipboard/theme/clipboard_style_sheets.h"
#include "core/global_constants.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/fluent_icon.h"
#include "ui/kit/inputs.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace velqa::clipboard {

namespace {

const char* const kSearchRowContext = "ClipboardWindow";

QToolButton* search_row_tool_button(QWidget* parent, const QString& text, const char* tip)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tr(tip, kSearchRowContext));
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QDateEdit* search_row_date_edit(QWidget* parent, QDate date, const char* tip)
{
    auto* edit = new QDateEdit(date, parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    edit->setToolTip(tr(tip, kSearchRowContext));
    edit->setFocusPolicy(Qt::ClickFocus);
    return edit;
}

void mark_date_error(QDateEdit* edit, bool error)
{
    edit->setProperty("hasError", error);
    edit->style()->unpolish(edit);
    edit->style()->polish(edit);
}

void search_row_fixed(QWidget* widget, int width, int height)
{
    widget->setFixedSize(ui_px(width), ui_px(height));
}

QPixmap search_row_icon(FluentIcon icon, const QString& color, int size, qreal ratio)
{
    const IconArg arg = icon;
    return tinted_fluent_icon(&arg, color).pixmap(QSize(ui_px(size), ui_px(size)), ratio);
}

} // namespace

HistorySearchRow::HistorySearchRow(QWidget* window, HistoryPages* pages, SelectionManager* selection)
    : QObject(window), pages_(pages), selection_(selection)
{
    build_filter_row(window);
    build_search_row(window);
    update_search_box_style(false);
}

QHBoxLayout* HistorySearchRow::search_layout() const
{
    return static_cast<QHBoxLayout*>(search_row_->layout());
}

QWidget* HistorySearchRow::build_filter_row(QWidget* window)
{
    filter_row_ = new QWidget(window);
    filter_row_->setObjectName(QStringLiteral("clipboardBar"));
    filter_row_->hide();
    auto* layout = new QHBoxLayout(filter_row_);
    const auto [start, end] = default_filter_dates(QDate::currentDate());
    start_date_ = search_row_date_edit(filter_row_, start, "Start date");
    end_date_ = search_row_date_edit(filter_row_, end, "End date");
    update_date_locale();
    date_dash_ = new PlainLabel(QStringLiteral("–"), filter_row_);
    date_dash_->setAlignment(Qt::AlignCenter);
    apply_dates_button_ = search_row_tool_button(filter_row_, QStringLiteral("OK"), "Apply time filter");
    filter_type_button_ = search_row_tool_button(filter_row_, QString(), "Filter Type");
    filter_type_button_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    filter_type_menu_ = new QMenu(filter_type_button_);
    for (int index = 0; index < filter_type_count(); ++index) {
        QAction* action = filter_type_menu_->addAction(filter_type_label(index));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, index] { apply_filter_type(index); });
        filter_type_actions_.push_back(action);
    }
    close_filters_button_ = search_row_tool_button(filter_row_, QStringLiteral("×"), "Close filters");
    layout->addWidget(start_date_);
    layout->addWidget(date_dash_);
    layout->addWidget(end_date_);
    layout->addWidget(apply_dates_button_);
    layout->addStretch();
    layout->addWidget(filter_type_button_);
    layout->addWidget(close_filters_button_);
    connect(apply_dates_button_, &QToolButton::clicked, this, &HistorySearchRow::validate_date_range);
    connect(filter_type_button_, &QToolButton::clicked, this, [this] {
        filter_type_menu_->popup(filter_type_button_->mapToGlobal(filter_type_button_->rect().bottomLeft()));
    });
    connect(close_filters_button_, &QToolButton::clicked, this, [this] { set_filters_open(false); });
    set_filter_type(0);
    return filter_row_;
}

QWidget* HistorySearchRow::build_search_row(QWidget* window)
{
    search_row_ = new QWidget(window);
    search_row_->setObjectName(QStringLiteral("clipboardBar"));
    auto* layout = new QHBoxLayout(search_row_);
    search_box_ = new QFrame(search_row_);
    search_box_->setObjectName(QStringLiteral("searchBox"));
    auto* box_layout = new QHBoxLayout(search_box_);
    search_icon_ = new PlainLabel(search_box_);
    edit_ = new LineEdit(search_box_, false);
    edit_->setPlaceholderText(velqa::tr("Search", kSearchRowContext));
    edit_->setFrame(false);
    clear_button_ = new QPushButton(QStringLiteral("×"), search_box_);
    clear_button_->setToolTip(velqa::tr("Clear search", kSearchRowContext));
    clear_button_->setFocusPolicy(Qt::NoFocus);
    clear_button_->setCursor(Qt::PointingHandCursor);
    clear_button_->hide();
    box_layout->addWidget(search_icon_);
    box_layout->addWidget(edit_, 1);
    box_layout->addWidget(clear_button_);
    filter_toggle_ = search_row_tool_button(search_row_, QString(), "Open filters");
    filter_toggle_->setCheckable(true);
    menu_button_ = new QPushButton(search_row_);
    menu_button_->setFocusPolicy(Qt::NoFocus);
    menu_button_->setCursor(Qt::PointingHandCursor);
    // Beside the filter toggle it shares its look with; the settings button closes the row.
    emoji_toggle_ = search_row_tool_button(search_row_, QString(), "Emoji");
    emoji_toggle_->setCheckable(true);
    layout->addWidget(search_box_, 1);
    layout->addWidget(filter_toggle_);
    layout->addWidget(emoji_toggle_);
    layout->addWidget(menu_button_);
    selection_->set_search_input(edit_);

    search_delay_ = new SearchDelay([this] { return edit_->text(); },
                                    [this](const QString& text) { pages_->set_search_text(text); }, this);
    connect(edit_, &QLineEdit::textChanged, this, &HistorySearchRow::on_search_text_changed);
    connect(clear_button_, &QPushButton::clicked, this, [this] {
        edit_->clear();
        edit_->setFocus(Qt::OtherFocusReason);
    });
    connect(filter_toggle_, &QToolButton::clicked, this, &HistorySearchRow::on_filter_toggle_clicked);
    connect(emoji_toggle_, &QToolButton::clicked, this, [this](bool on) {
        emit emoji_toggled(on);
        // Checked exactly while the page shows, whatever became of the click.
        emoji_toggle_->setChecked(emoji_mode_);
    });
    return search_row_;
}

void HistorySearchRow::on_search_text_changed(const QString& text)
{
    update_search_box_style(!text.isEmpty());
    clear_button_->setVisible(!text.isEmpty());
    // The emoji page filters at once; its search never reaches the history.
    if (emoji_mode_)
        emit emoji_search_changed(text);
    else
        search_delay_->restart();
}

void HistorySearchRow::set_filter_type(int index)
{
    chosen_filter_type_ = index;
    for (int i = 0; i < filter_type_actions_.size(); ++i)
        filter_type_actions_[i]->setChecked(i == index);
    update_filter_type_button();
}

void HistorySearchRow::apply_filter_type(int index)
{
    set_filter_type(index);
    pages_->set_kind_filter(filter_type_id(index));
}

void HistorySearchRow::update_filter_type_button()
{
    if (!filter_type_button_)
        return;
    const EffectiveFilterType shown = effective_filter_type(pages_->current_filter_rule(), chosen_filter_type_);
    filter_type_button_->setText(filter_type_label(shown.index));
    filter_type_button_->setEnabled(!shown.fixed);
    filter_type_button_->setToolTip(filter_type_tool_tip(shown.fixed));
}

void HistorySearchRow::validate_date_range()
{
    const bool accepted = pages_->set_date_range_text(date_range_text(start_date_->date(), end_date_->date()));
    mark_date_error(start_date_, !accepted);
    mark_date_error(end_date_, !accepted);
    restyle_filter_row();
}

void HistorySearchRow::set_emoji_mode(bool on)
{
    if (on && !emoji_mode_)
        search_delay_->stop();
    emoji_mode_ = on;
    update_search_mode();
}

bool HistorySearchRow::search_pending() const
{
    return search_delay_->is_pending();
}

void HistorySearchRow::reset_filter_dates()
{
    const auto [start, end] = default_filter_dates(QDate::currentDate());
    start_date_->setDate(start);
    end_date_->setDate(end);
    mark_date_error(start_date_, false);
    mark_date_error(end_date_, false);
}

void HistorySearchRow::set_filters_open(bool open)
{
    if (!open) {
        reset_filter_dates();
        set_filter_type(0);
        pages_->clear_filters();
    }
    filters_open_ = open;
    update_search_mode();
}

void HistorySearchRow::update_search_mode()
{
    // On the emoji page the search box serves the page (no filters, its arrows are not the
    // list's) and the filter toggle shows or hides the page's category strip instead.
    const bool emoji = emoji_mode_;
    filter_row_->setVisible(!emoji && filters_open_);
    edit_->setPlaceholderText(velqa::tr(emoji ? "Search emoji" : "Search", kSearchRowContext));
    selection_->search_keys_enabled = !emoji;
    emoji_toggle_->setChecked(emoji);
    if (emoji) {
        const bool strip_open = ToolSettingsManager::instance()->clipboard_emoji_strip_open();
        filter_toggle_->setChecked(strip_open);
        filter_toggle_->setToolTip(velqa::tr(strip_open ? "Hide categories" : "Show categories", kSearchRowContext));
    } else {
        filter_toggle_->setChecked(filters_open_);
        filter_toggle_->setToolTip(velqa::tr(filters_open_ ? "Close filters" : "Open filters", kSearchRowContext));
    }
    restyle_filter_row();
}

void HistorySearchRow::on_filter_toggle_clicked(bool on)
{
    if (!emoji_mode_) {
        set_filters_open(on);
        return;
    }
    emit strip_toggled(on);
    update_search_mode();
}

void HistorySearchRow::toggle_focus(QWidget* list)
{
    if (!edit_->hasFocus()) {
        edit_->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    list->setFocus(Qt::ShortcutFocusReason);
    if (selection_->cursor_row() < 0)
        selection_->set_cursor_row(0);
}

bool HistorySearchRow::is_date_widget(QObject* watched) const
{
    for (QObject* object = watched; object; object = object->parent()) {
        if (object == start_date_ || object == end_date_ || qobject_cast<QCalendarWidget*>(object))
            return true;
    }
    return false;
}

void HistorySearchRow::apply_theme(const Theme& theme, int alpha)
{
    theme_ = theme;
    bar_alpha_ = alpha;
    update_search_box_style(!edit_->text().isEmpty());
    const qreal ratio = search_row_->devicePixelRatioF();
    search_icon_->setPixmap(search_row_icon(FluentIcon::Search, theme_.colors.text_tertiary, 16, ratio));
    filter_toggle_->setStyleSheet(toggle_tool_button_style(theme_));
    // The icon's colour follows the checked state, as the filter toggle's does.
    emoji_toggle_->setStyleSheet(toggle_tool_button_style(theme_));
    apply_menu_button_style();
    restyle_filter_row();
}

void HistorySearchRow::restyle_filter_row()
{
    // The date edits' error mark, the toggles' checked tint and the filter type fixed by a
    // filter group all show through these sheets and texts.
    apply_bar_styles(bar_alpha_);
    apply_toggle_icons();
    apply_filter_menu_style();
    date_dash_->setStyleSheet(QStringLiteral("background: transparent; border: none; color: %1; font-size: %2px;")
                                  .arg(theme_.colors.text_secondary)
                                  .arg(ui_px(12)));
    update_filter_type_button();
}

void HistorySearchRow::apply_toggle_icons()
{
    const auto tint = [this](QToolButton* toggle, FluentIcon icon) {
        const IconArg arg = icon;
        toggle->setIcon(
            tinted_fluent_icon(&arg, toggle->isChecked() ? theme_.colors.text_accent : theme_.colors.text_secondary));
    };
    tint(filter_toggle_, FluentIcon::Filter);
    tint(emoji_toggle_, FluentIcon::Emoji);
}

void HistorySearchRow::apply_filter_menu_style()
{
    // The menu is a child of the filter row, so the row's and the content's sheets reach it; their
    // transparent background would leave a popup without an alpha channel unpainted (black) but
    // for the row under the pointer. Its own sheet paints it, and the palette fills the corners
    // that the rounded border leaves.
    QPalette palette = filter_type_menu_->palette();
    palette.setColor(QPalette::Window, QColor(theme_.colors.background));
    filter_type_menu_->setPalette(palette);
    filter_type_menu_->setAutoFillBackground(true);
    filter_type_menu_->setAttribute(Qt::WA_TranslucentBackground, false);
    filter_type_menu_->setStyleSheet(menu_style(theme_));
    // Its entries follow the interface scale like the filter row's own texts.
    QFont font = filter_type_menu_->font();
    font.setPixelSize(ui_px(13));
    filter_type_menu_->setFont(font);
}

void HistorySearchRow::apply_menu_button_style()
{
    menu_button_->setStyleSheet(panel_button_style(theme_));
    const IconArg icon = FluentIcon::Setting;
    menu_button_->setIcon(tinted_fluent_icon(&icon, theme_.colors.text_secondary));
}

void HistorySearchRow::apply_bar_styles(int alpha)
{
    const ThemeColors& c = theme_.colors;
    const QString bar = QStringLiteral("QWidget#clipboardBar { background: transparent; border-top: 1px solid %1; }"
                                       "QToolButton { background: transparent; border: none; border-radius: %2px;"
                                       " color: %3; font-size: %6px; }"
                                       "QToolButton:hover, QToolButton:checked { background: %4; }"
                                       "QToolButton:disabled { color: %5; }")
                            .arg(c.divider)
                            .arg(ui_px(4))
                            .arg(c.text_secondary, rgba_text(c.hover, alpha), c.text_disabled)
                            .arg(ui_px(12));
    search_row_->setStyleSheet(bar);
    filter_row_->setStyleSheet(
        bar + QStringLiteral("QDateEdit { background: %1; color: %2; border: 1px solid %3; border-radius: %4px;"
                             " padding: 0 %5px; font-size: %10px; }"
                             "QDateEdit[hasError=\"true\"] { border: 1px solid %6; background: %7; }"
                             "QDateEdit::drop-down { subcontrol-origin: padding; subcontrol-position: right center;"
                             " width: %8px; border: none; background: transparent; }"
                             "QDateEdit::down-arrow { image: url(%9); width: %10px; height: %10px; }")
                  .arg(c.background, c.text_primary, c.border)
                  .arg(ui_px(4))
                  .arg(ui_px(4))
                  .arg(c.error, c.error_background)
                  .arg(ui_px(18))
                  .arg(fluent_icon_path(FluentIcon::DateTime))
                  .arg(ui_px(12)));
}

void HistorySearchRow::update_search_box_style(bool has_text)
{
    const ThemeColors& c = theme_.colors;
    search_box_->setStyleSheet(
        QStringLiteral("QFrame#searchBox { background: %1; border: 1px solid %2; border-radius: %3px; }"
                       "QLineEdit { background: transparent; border: none; color: %4; font-size: %5px; }"
                       "QPushButton { background: transparent; border: none; color: %6; }")
            .arg(c.background_tertiary, has_text ? c.border_focus : c.border)
            .arg(ui_px(15))
            .arg(c.text_primary)
            .arg(ui_px(13))
            .arg(c.text_tertiary));
}

void HistorySearchRow::apply_scale()
{
    filter_row_->setFixedHeight(ui_px(36));
    filter_row_->layout()->setContentsMargins(ui_px(8), ui_px(4), ui_px(8), ui_px(4));
    filter_row_->layout()->setSpacing(ui_px(4));
    search_row_fixed(start_date_, 108, 26);
    search_row_fixed(end_date_, 108, 26);
    search_row_fixed(apply_dates_button_, 36, 26);
    search_row_fixed(filter_type_button_, 80, 26);
    search_row_fixed(close_filters_button_, 26, 26);
    search_row_->setFixedHeight(ui_px(46));
    search_row_->layout()->setContentsMargins(ui_px(8), ui_px(6), ui_px(6), ui_px(6));
    search_row_->layout()->setSpacing(ui_px(4));
    search_box_->setFixedHeight(ui_px(30));
    search_box_->layout()->setContentsMargins(ui_px(10), 0, ui_px(6), 0);
    search_box_->layout()->setSpacing(ui_px(8));
    search_row_fixed(search_icon_, 16, 16);
    search_row_fixed(clear_button_, 20, 20);
    search_row_fixed(filter_toggle_, 32, 32);
    filter_toggle_->setIconSize(QSize(ui_px(16), ui_px(16)));
    search_row_fixed(emoji_toggle_, 32, 32);
    emoji_toggle_->setIconSize(QSize(ui_px(16), ui_px(16)));
    search_row_fixed(menu_button_, 32, 32);
    menu_button_->setIconSize(QSize(ui_px(16), ui_px(16)));
}

void HistorySearchRow::update_date_locale()
{
    const QLocale locale = interface_locale(current_language_code());
    for (QDateEdit* edit : {start_date_, end_date_}) {
        if (!edit)
            continue;
        edit->setLocale(locale);
        if (QCalendarWidget* calendar = edit->calendarWidget())
            calendar->setLocale(locale);
    }
}

void HistorySearchRow::retranslate()
{
    start_date_->setToolTip(velqa::tr("Start date", kSearchRowContext));
    end_date_->setToolTip(velqa::tr("End date", kSearchRowContext));
    apply_dates_button_->setToolTip(velqa::tr("Apply time filter", kSearchRowContext));
    close_filters_button_->setToolTip(velqa::tr("Close filters", kSearchRowContext));
    clear_button_->setToolTip(velqa::tr("Clear search", kSearchRowContext));
    emoji_toggle_->setToolTip(velqa::tr("Emoji", kSearchRowContext));
    update_search_mode();
    for (int index = 0; index < filter_type_actions_.size(); ++index)
        filter_type_actions_[index]->setText(filter_type_label(index));
    set_filter_type(chosen_filter_type_);
}

} // namespace velqa::clipboard
