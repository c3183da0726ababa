#include "clipboard/history/selection_bar.h"

#include "ui/i18n.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace velqa::clipboard {

namespace {

constexpr const char* kSelectionBarContext = "ClipboardWindow";

// Clicking leaves the focus where it was (the list or the search box keeps the keys).
template <typename Button> Button* selection_bar_dress(Button* button)
{
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QString bar_style_sheet(const Theme& theme)
{
    const auto length = [](int value) { return QStringLiteral("%1px").arg(ui_px(value)); };
    return QStringLiteral(R"(
        #selection_bar { background: %1; }
        QLabel { color: white; font-size: %2; font-weight: bold; background: transparent; }
        #selection_paste { background: white; color: %1; border: none; border-radius: %3; padding: 0 %4; font-size: %5; font-weight: bold; }
        #selection_paste:hover { background: rgba(255, 255, 255, 0.86); }
        #selection_save { background: transparent; color: white; border: 1px solid rgba(255, 255, 255, 0.7); border-radius: %3; padding: 0 %4; font-size: %5; font-weight: bold; }
        #selection_save:hover { background: rgba(255, 255, 255, 0.18); }
        QToolButton { background: transparent; color: white; border: none; border-radius: %6; font-size: %7; font-weight: bold; }
        QToolButton:hover { background: rgba(255, 255, 255, 0.18); }
    )")
        .arg(theme.colors.accent, length(13), length(12), length(14), length(12), length(4), length(15));
}

} // namespace

SelectionBar::SelectionBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("selection_bar"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(this);
    count_label_ = new PlainLabel(this);
    layout->addWidget(count_label_, 1);
    paste_button_ = selection_bar_dress(new QPushButton(this));
    paste_button_->setObjectName(QStringLiteral("selection_paste"));
    connect(paste_button_, &QPushButton::clicked, this, &SelectionBar::paste_requested);
    layout->addWidget(paste_button_);
    save_button_ = selection_bar_dress(new QPushButton(this));
    save_button_->setObjectName(QStringLiteral("selection_save"));
    connect(save_button_, &QPushButton::clicked, this, &SelectionBar::save_requested);
    layout->addWidget(save_button_);
    more_button_ = selection_bar_dress(new QToolButton(this));
    more_button_->setText(QStringLiteral("\u00B7\u00B7\u00B7"));
    connect(more_button_, &QToolButton::clicked, this, &SelectionBar::more_requested);
    exit_button_ = selection_bar_dress(new QToolButton(this));
    connect(exit_button_, &QToolButton::clicked, this, &SelectionBar::exit_requested);
    layout->addWidget(more_button_);
    layout->addWidget(exit_button_);
    retranslate();
    hide();
}

SelectionBar::~SelectionBar() = default;

void SelectionBar::set_count(int count)
{
    count_ = count;
    update_count_text();
    setVisible(count_ > 0);
}

void SelectionBar::update_count_text()
{
    count_label_->setText(
        velqa::tr("{count} selected", kSelectionBarContext).replace(QLatin1String("{count}"), QString::number(count_)));
}

void SelectionBar::retranslate()
{
    update_count_text();
    count_label_->setToolTip(velqa::tr("Enter pastes them together, Esc clears the selection", kSelectionBarContext));
    paste_button_->setText(velqa::tr("Paste", kSelectionBarContext));
    save_button_->setText(velqa::tr("Save", kSelectionBarContext));
    more_button_->setToolTip(velqa::tr("More actions", kSelectionBarContext));
    exit_button_->setToolTip(velqa::tr("Exit multi-select", kSelectionBarContext));
    setVisible(count_ > 0);
}

void SelectionBar::apply_theme(const Theme& theme)
{
    setFixedHeight(ui_px(36));
    layout()->setContentsMargins(ui_px(12), 0, ui_px(6), 0);
    layout()->setSpacing(ui_px(4));
    paste_button_->setFixedHeight(ui_px(24));
    save_button_->setFixedHeight(ui_px(24));
    more_button_->setFixedSize(ui_px(28), ui_px(28));
    exit_button_->setFixedSize(ui_px(28), ui_px(28));
    const IconArg close = FluentIcon::CancelClose;
    exit_button_->setIcon(tinted_fluent_icon(&close, QStringLiteral("#FFFFFF")));
    exit_button_->setIconSize(QSize(ui_px(18), ui_px(18)));
    setStyleSheet(bar_style_sheet(theme));
}

} // namespace velqa::clipboard
