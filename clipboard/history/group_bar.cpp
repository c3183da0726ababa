#include "clipboard/history/group_bar.h"

#include "clipboard/emoji/emoji_images.h"
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/context_menu_runner.h"
#include "clipboard/history/history_commands.h"
#include "clipboard/history/item_menu_builder.h"
#include "clipboard/theme/clipboard_style_sheets.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/plain_label.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"

#include <QBoxLayout>
#include <QCursor>
#include <QFrame>
#include <QMenu>
#include <QPainter>
#include <QTimer>

namespace velqa::clipboard {

namespace {

constexpr const char* kGroupBarContext = "GroupBar";
constexpr int kThickness = 42;
const QString kFolderIcon = QStringLiteral("📁");

// Groups are switched with the mouse; the list and the search box keep the keys.
template <typename Button> Button* dress(Button* button)
{
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QString group_button_style(const Theme& theme)
{
    const ThemeColors& c = theme.colors;
    return QStringLiteral("QPushButton { background: transparent; border: none; font-size: %1; border-radius: %2; "
                          "padding: 0px; }"
                          "QPushButton:hover { background: %3; }"
                          "QToolTip { background: %4; color: %5; border: 1px solid %6; border-radius: %7; "
                          "padding: %7 %8; font-size: %9; }")
        .arg(px(18), px(6), c.hover, c.background, c.text_primary, c.border, px(4), px(8), px(12));
}

QString icon_button_style(const Theme& theme)
{
    return QStringLiteral("QPushButton { background: transparent; border: none; border-radius: %1; padding: 0px; }"
                          "QPushButton:hover { background: %2; }")
        .arg(px(6), theme.colors.hover);
}

QString overflow_button_style(const Theme& theme)
{
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: none; font-size: %2; "
                          "font-weight: 600; padding: 0px; letter-spacing: 1px; }"
                          "QPushButton:hover { color: %3; }")
        .arg(theme.colors.text_tertiary, px(24), theme.colors.text_primary);
}

// The bar's menu labels and the controller's confirmation texts are translated here.
QString translated(const QString& text)
{
    return velqa::tr(text, kGroupBarContext);
}

QString translated_text(const char* text)
{
    return velqa::tr(text, kGroupBarContext);
}

[[maybe_unused]] constexpr const char* kConfirmationTexts[] = {
    QT_TRANSLATE_NOOP("GroupBar", "Confirm Delete"),
    QT_TRANSLATE_NOOP("GroupBar", "Are you sure you want to delete this group?"),
    QT_TRANSLATE_NOOP("GroupBar", "Items in the group will be moved back to clipboard history."),
};

QString group_label(const ClipboardGroup& group)
{
    return group.icon && !group.icon->isEmpty() ? *group.icon : kFolderIcon;
}

} // namespace

GroupButton::GroupButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void GroupButton::set_indicator(Qt::Edge edge, bool visible, const QColor& color)
{
    edge_ = edge;
    visible_ = visible;
    color_ = color;
    update();
}

QRect GroupButton::indicator_rect() const
{
    const int thickness = ui_px(4);
    const int inset = ui_px(8);
    switch (edge_) {
    case Qt::LeftEdge:
        return {0, inset, thickness, height() - 2 * inset};
    case Qt::RightEdge:
        return {width() - thickness, inset, thickness, height() - 2 * inset};
    default:
        return {inset, height() - thickness, width() - 2 * inset, thickness};
    }
}

void GroupButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (!visible_ || !isChecked())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    const double radius = ui_px(4) / 2.0;
    painter.drawRoundedRect(indicator_rect(), radius, radius);
}

GroupBar::GroupBar(ClipboardController* controller, const Theme& theme, const QString& position, QWidget* parent)
    : QWidget(parent), measured_(this), position_(position), controller_(controller), theme_(theme)
{
    setObjectName(QStringLiteral("clipboardBar"));
    setAttribute(Qt::WA_StyledBackground);
    close_button_ = dress(new QPushButton(this));
    close_button_->setToolTip(velqa::tr("Close", kGroupBarContext));
    connect(close_button_, &QPushButton::clicked, this, &GroupBar::close_requested);
    history_button_ = dress(new GroupButton(QStringLiteral("📋"), this));
    history_button_->setToolTip(velqa::tr("Clipboard History", kGroupBarContext));
    history_button_->setCheckable(true);
    history_button_->setChecked(true);
    connect(history_button_, &QPushButton::clicked, this, [this] { emit group_switched(std::nullopt); });
    new_group_button_ = dress(new QPushButton(this));
    new_group_button_->setToolTip(velqa::tr("New Group", kGroupBarContext));
    connect(new_group_button_, &QPushButton::clicked, this, &GroupBar::manage_groups_requested);
    groups_container_ = new QWidget(this);
    set_class_style_sheet(groups_container_, QStringLiteral("background: transparent;"));
    apply_styles();
}

QSize GroupBar::button_size() const
{
    return horizontal() ? QSize(ui_px(34), ui_px(kThickness) - 1) : QSize(ui_px(kThickness) - 1, ui_px(34));
}

void GroupBar::set_host_layouts(QBoxLayout* row, QWidget* content, QBoxLayout* column)
{
    row_layout_ = row;
    content_ = content;
    column_layout_ = column;
    relayout();
}

void GroupBar::update_layout()
{
    relayout();
}

void GroupBar::set_position(const QString& position)
{
    if (position == position_)
        return;
    position_ = position;
    relayout();
}

void GroupBar::relayout()
{
    const bool across = horizontal();
    if (row_layout_)
        row_layout_->removeWidget(this);
    if (column_layout_)
        column_layout_->removeWidget(this);
    const auto direction = across ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (main_layout_) {
        while (QLayoutItem* item = main_layout_->takeAt(0)) {
            QWidget* widget = item->widget();
            if (widget && widget != close_button_ && widget != history_button_ && widget != new_group_button_ &&
                widget != groups_container_) {
                widget->hide();
                widget->deleteLater();
            }
            delete item;
        }
        main_layout_->setDirection(direction);
    } else {
        main_layout_ = new QBoxLayout(direction, this);
    }
    const int thickness = ui_px(kThickness);
    if (across) {
        setFixedHeight(thickness);
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        main_layout_->setContentsMargins(ui_px(2), 0, ui_px(2), 0);
    } else {
        setFixedWidth(thickness);
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        main_layout_->setContentsMargins(0, ui_px(2), 0, ui_px(2));
    }
    main_layout_->setSpacing(ui_px(4));
    if (groups_layout_) {
        groups_layout_->setDirection(direction);
    } else {
        groups_layout_ = new QBoxLayout(direction, groups_container_);
        groups_layout_->setContentsMargins(0, 0, 0, 0);
    }
    groups_layout_->setSpacing(ui_px(4));
    separator_ = new QFrame(this);
    if (across)
        separator_->setFixedWidth(1);
    else
        separator_->setFixedHeight(1);
    if (across) {
        main_layout_->addWidget(history_button_);
        main_layout_->addWidget(separator_);
        main_layout_->addWidget(groups_container_);
        main_layout_->addStretch();
        main_layout_->addWidget(close_button_);
    } else {
        main_layout_->addWidget(close_button_);
        main_layout_->addWidget(separator_);
        main_layout_->addWidget(history_button_);
        main_layout_->addWidget(groups_container_);
        main_layout_->addStretch();
    }
    groups_layout_->addWidget(new_group_button_);
    apply_styles();
    if (position_ == QLatin1String("left") && row_layout_) {
        row_layout_->insertWidget(0, this);
    } else if (position_ == QLatin1String("right") && row_layout_) {
        row_layout_->addWidget(this);
    } else if (across && column_layout_) {
        column_layout_->insertWidget(0, this);
        if (row_layout_ && content_) {
            row_layout_->removeWidget(content_);
            row_layout_->addWidget(content_, 1);
        }
    }
    queue_refresh();
}

void GroupBar::queue_refresh()
{
    // After the pending layout, so that the bar's new length is known.
    QTimer::singleShot(0, this, &GroupBar::refresh);
}

void GroupBar::apply_styles()
{
    const QSize size = button_size();
    const Qt::Edge edge = horizontal()                         ? Qt::BottomEdge
                          : position_ == QLatin1String("left") ? Qt::LeftEdge
                                                               : Qt::RightEdge;
    const QString group_style = group_button_style(theme_);
    QList<GroupButton*> buttons{history_button_};
    buttons += group_buttons_;
    // The buttons show emoji: drawn with the colour emoji fonts, not a text font's outline.
    QFont emoji_font = history_button_->font();
    emoji_font.setFamilies(emoji_font_families());
    for (GroupButton* button : buttons) {
        button->setFont(emoji_font);
        button->setFixedSize(size);
        button->setStyleSheet(group_style);
        button->set_indicator(edge, true, QColor(theme_.colors.accent));
    }
    const QString icon_style = icon_button_style(theme_);
    for (QPushButton* button : {close_button_, new_group_button_}) {
        button->setFixedSize(size);
        button->setStyleSheet(icon_style);
    }
    const IconArg close = FluentIcon::CancelClose;
    close_button_->setIconSize(QSize(ui_px(14), ui_px(14)));
    close_button_->setIcon(tinted_fluent_icon(&close, theme_.colors.text_secondary));
    const IconArg add = svg_path(QStringLiteral("add.svg"));
    new_group_button_->setIconSize(QSize(ui_px(18), ui_px(18)));
    new_group_button_->setIcon(tinted_fluent_icon(&add, theme_.colors.accent));
    if (separator_)
        separator_->setStyleSheet(QStringLiteral("background: %1;").arg(divider_rgba(theme_)));
}

void GroupBar::set_theme(const Theme& theme)
{
    theme_ = theme;
    apply_styles();
    if (overflow_button_)
        overflow_button_->setStyleSheet(overflow_button_style(theme_));
}

GroupButton* GroupBar::make_group_button(const ClipboardGroup& group)
{
    auto* button = dress(new GroupButton(group_label(group), groups_container_));
    button->setToolTip(plain_tool_tip(group.name));
    // The button shows only the group's icon; a screen reader says the group's name.
    button->setAccessibleName(group.name);
    button->setCheckable(true);
    button->setChecked(controller_->pages().current_group() == group.id);
    button->setProperty("group_id", QVariant::fromValue(group.id));
    const qint64 id = group.id;
    connect(button, &QPushButton::clicked, this, [this, id] { emit group_switched(id); });
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(button, &QWidget::customContextMenuRequested, this,
            [this, button, id](const QPoint& pos) { show_group_context_menu(button, id, pos); });
    return button;
}

void GroupBar::refresh()
{
    while (QLayoutItem* item = groups_layout_->takeAt(0)) {
        if (QWidget* widget = item->widget(); widget && widget != new_group_button_) {
            // Out of the layout it would still paint where it stood until it is deleted.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    group_buttons_.clear();
    overflow_button_ = nullptr;
    history_button_->setChecked(!controller_->pages().current_group());
    const int length = horizontal() ? measured_->width() : measured_->height();
    const auto [visible, overflow] = controller_->edits().split_groups_for_bar(length, horizontal());
    overflow_ = overflow;
    for (const ClipboardGroup& group : visible) {
        GroupButton* button = make_group_button(group);
        groups_layout_->addWidget(button);
        group_buttons_ << button;
    }
    apply_styles();
    groups_layout_->addSpacing(ui_px(8));
    if (!overflow_.isEmpty()) {
        overflow_button_ = dress(new QPushButton(QStringLiteral("\u00B7\u00B7\u00B7"), groups_container_));
        overflow_button_->setToolTip(velqa::tr("More groups ({n})", kGroupBarContext)
                                         .replace(QLatin1String("{n}"), QString::number(overflow_.size())));
        overflow_button_->setFixedSize(ui_px(34), ui_px(28));
        overflow_button_->setStyleSheet(overflow_button_style(theme_));
        connect(overflow_button_, &QPushButton::clicked, this, &GroupBar::show_overflow_menu);
        groups_layout_->addWidget(overflow_button_);
    }
    groups_layout_->addWidget(new_group_button_);
}

QList<QAction*> GroupBar::build_overflow_actions(QObject* parent)
{
    QList<QAction*> actions;
    for (const ClipboardGroup& group : overflow_) {
        auto* action = new QAction(group_label(group) + QStringLiteral("  ") + group.name, parent);
        action->setCheckable(true);
        action->setChecked(controller_->pages().current_group() == group.id);
        const qint64 id = group.id;
        connect(action, &QAction::triggered, this, [this, id] {
            emit group_switched(id);
            refresh();
        });
        actions << action;
    }
    return actions;
}

void GroupBar::show_overflow_menu()
{
    if (overflow_.isEmpty())
        return;
    QMenu menu(this);
    menu.setStyleSheet(menu_style(theme_));
    menu.addActions(build_overflow_actions(&menu));
    menu.exec(QCursor::pos());
}

void GroupBar::set_current_group(std::optional<qint64> group_id)
{
    controller_->pages().set_current_group(group_id);
    history_button_->setChecked(!group_id);
    for (GroupButton* button : group_buttons_)
        button->setChecked(group_id && button->property("group_id").toLongLong() == *group_id);
}

void GroupBar::switch_group(int delta)
{
    QList<GroupButton*> candidates{history_button_};
    candidates += group_buttons_;
    const int n = static_cast<int>(candidates.size());
    int current = 0;
    if (const std::optional<qint64> group = controller_->pages().current_group()) {
        for (int i = 0; i < group_buttons_.size(); ++i)
            if (group_buttons_[i]->property("group_id").toLongLong() == *group)
                current = i + 1;
    }
    const int target = (n + (current + delta) % n) % n;
    if (target != current)
        candidates[target]->click();
}

void GroupBar::show_group_context_menu(QPushButton* button, qint64 group_id, QPoint position)
{
    const auto [can_up, can_down] = controller_->edits().group_position(group_id);
    const GroupMenuState state{can_up, can_down};
    QList<MenuAction> actions;
    for (const GroupMenuSpec& spec : group_menu_specs()) {
        if (spec.separator) {
            actions << separator_action(spec.id);
            continue;
        }
        MenuAction action;
        action.id = spec.id;
        action.label = spec.label;
        action.enabled = !spec.enabled || spec.enabled(state);
        actions << action;
    }
    auto handlers = std::make_shared<QHash<QString, ContextMenuRunner::Handler>>();
    for (const MenuAction& action : actions) {
        if (auto run = group_menu_handler(group_id, action.id))
            handlers->insert(action.id, std::move(run));
    }
    const ContextMenuRunner runner(this, menu_style(theme_), translated, handlers, {});
    runner.exec(button, position, tidy_separators(actions));
}

std::function<void()> GroupBar::group_menu_handler(qint64 group_id, const QString& id) const
{
    if (!commands_)
        return {};
    return history_menu_handler(*commands_, HistoryMenu::group, {group_id}, id);
}

void GroupBar::move_group(qint64 group_id, int direction)
{
    if (controller_->edits().move_group(group_id, direction))
        refresh();
}

void GroupBar::delete_group(qint64 group_id)
{
    if (controller_->edits().delete_group(group_id, this, translated_text))
        refresh();
}

} // namespace velqa::clipboard
