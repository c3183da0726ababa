/*
 * Shows either the result list or the empty-state label in one layout; the search box fills the
 * list and switches between the two. The popup does not size itself: content_height reports what
 * the current content needs, and the owner sets the geometry. The rounded panel is painted here,
 * behind a list and label styled as transparent.
 */
#include "settings_dialog/search/settings_search_popup.h"

#include "settings_dialog/search/result_delegate.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

namespace velqa {

namespace {

constexpr int kPopupMargin = 6;
constexpr int kEmptyMargin = 14;
constexpr int kEmptyTextSize = 13;
constexpr int kPopupRadius = 10;

} // namespace

SettingsSearchPopup::SettingsSearchPopup(QWidget* window) : QWidget(window)
{
    setObjectName(QStringLiteral("SettingsSearchPopup"));
    layout_ = new QVBoxLayout(this);
    const int margin = dialog_px(kPopupMargin);
    layout_->setContentsMargins(margin, margin, margin, margin);
    layout_->setSpacing(0);

    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("SettingsSearchResults"));
    // A click on a row must leave focus in the search field, whose loss of focus hides the popup.
    list->setFocusPolicy(Qt::NoFocus);
    list->setFrameShape(QFrame::NoFrame);
    list->setMouseTracking(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view does not own its delegate, so the list is made its parent.
    list->setItemDelegate(new ResultDelegate(list));
    layout_->addWidget(list);

    empty_area = new QWidget(this);
    auto* empty_layout = new QVBoxLayout(empty_area);
    const int empty_margin = dialog_px(kEmptyMargin);
    empty_layout->setContentsMargins(empty_margin, empty_margin, empty_margin, empty_margin);
    empty_label = new PlainLabel(velqa::tr("No matching settings", "SettingsDialog"), empty_area);
    empty_label->setObjectName(QStringLiteral("SettingsSearchEmpty"));
    empty_label->setAlignment(Qt::AlignCenter);
    empty_label->setWordWrap(true);
    empty_layout->addWidget(empty_label);
    layout_->addWidget(empty_area);

    // Has to come last, as it uses both list and empty_label.
    apply_theme();
}

void SettingsSearchPopup::apply_theme()
{
    list->setStyleSheet(
        QStringLiteral("QListWidget#SettingsSearchResults { background: transparent; border: none; outline: none; }") +
        scroll_bar_style_sheet());
    empty_label->setStyleSheet(QStringLiteral("font-size: %1px; color: %2; background: transparent;")
                                   .arg(dialog_px(kEmptyTextSize))
                                   .arg(theme_tokens().text_secondary));
    update();
}

// Before scaling, two rows of 56 give 6 + 6 + 112 = 124. In the empty state a popup 480 wide
// leaves 468 for the text, and the label's word wrap is what gives the layout a height for that
// width.
int SettingsSearchPopup::content_height(int popup_width) const
{
    const QMargins margins = layout_->contentsMargins();
    int content = margins.top() + margins.bottom();
    if (list->count() > 0) {
        for (int row = 0; row < list->count(); ++row)
            content += list->sizeHintForRow(row);
        return content;
    }
    // Applies the style sheet's font size before measuring, which a label not yet shown may still
    // lack.
    empty_label->ensurePolished();
    return content + empty_area->layout()->heightForWidth(popup_width - margins.left() - margins.right());
}

void SettingsSearchPopup::paintEvent(QPaintEvent*)
{
    const UIThemeTokens& tokens = theme_tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(parse_color(tokens.control_stroke_secondary), 1));
    painter.setBrush(parse_color(tokens.flyout_fill));
    const double radius = dialog_px(kPopupRadius);
    // The half-pixel inset centres the 1 px outline on whole pixels, keeping it crisp and inside
    // the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace velqa
