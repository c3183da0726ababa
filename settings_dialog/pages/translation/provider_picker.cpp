/*
 * Builds the provider chooser from checkable chips in titled grids, and switches between the pages
 * that go with them. The chips of all sections share one exclusive button group and one map by id,
 * so checking a chip in one section unchecks the one in another. A click runs select, which
 * records the id and calls on_select when the choice has changed. PageSwitcher finds a page by
 * position, so pages must be added in the order of the key list given to show_page.
 */
#include "settings_dialog/pages/translation/provider_picker.h"

#include "settings_dialog/pages/translation/page_style.h"
#include "settings_dialog/settings_page_kit.h"
#include "ui/color_text.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace velqa {

namespace {

constexpr int kMaxColumns = 4;

bool flag(const QWidget* widget, const char* name)
{
    return widget->property(name).toBool();
}

// Draws in a square of side k with its left edge at x0 and its vertical centre at cy: a tick for
// current and configured, a danger disc with an exclamation mark for current only, a plain dot for
// configured only, nothing for neither.
void paint_mark(QPainter& p, bool current, bool configured, double x0, double cy, double k)
{
    if (current && configured) {
        QPen pen(token_color(&UIThemeTokens::success), std::max(1.5, dialog_px(18) / 10.0));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const QPointF points[] = {{x0 + 0.08 * k, cy}, {x0 + 0.40 * k, cy + 0.32 * k}, {x0 + 0.95 * k, cy - 0.35 * k}};
        p.drawPolyline(points, 3);
    } else if (current) {
        p.setPen(Qt::NoPen);
        p.setBrush(token_color(&UIThemeTokens::danger));
        p.drawEllipse(QRectF(x0, cy - k / 2, k, k));
        p.setBrush(Qt::white);
        const double bar_x = x0 + (k - 0.16 * k) / 2;
        p.drawRoundedRect(QRectF(bar_x, cy - 0.30 * k, 0.16 * k, 0.36 * k), 0.08 * k, 0.08 * k);
        p.drawEllipse(QRectF(bar_x, cy + 0.16 * k, 0.16 * k, 0.16 * k));
    } else if (configured) {
        p.setPen(Qt::NoPen);
        p.setBrush(token_color(&UIThemeTokens::success));
        p.drawEllipse(QRectF(x0, cy - k / 2, k, k));
    }
}

} // namespace

ProviderChip::ProviderChip(const QString& id, const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setProperty("provider_id", id);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the chip but a click does not focus it, so mouse use does not bring up the thick
    // focus border.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(dialog_px(34));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::toggled, this, qOverload<>(&QWidget::update));
}

// Measures with the heavier checked font and the larger mark even when neither applies, so
// checking or marking a chip later needs no wider cell.
QSize ProviderChip::sizeHint() const
{
    const QFontMetrics metrics(page_font(13, 600));
    const int width = 2 * dialog_px(10) + dialog_px(12) + metrics.horizontalAdvance(text()) + dialog_px(6);
    return {width, dialog_px(34)};
}

QSize ProviderChip::minimumSizeHint() const
{
    return sizeHint();
}

// Reads "current" and "configured" on each paint. Changing these properties does not repaint by
// itself, so whoever sets them must also call update().
void ProviderChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool checked = isChecked();
    const bool focused = hasFocus();
    const bool current = flag(this, "current");
    const bool configured = flag(this, "configured");

    QColor border = token_color(&UIThemeTokens::control_stroke_secondary);
    if (checked || focused) {
        border = QColor(kit_accent);
        if (!focused)
            border.setAlphaF(0.55);
    }
    QColor fill = token_color(&UIThemeTokens::control_fill);
    if (checked)
        fill = token_color(&UIThemeTokens::accent_subtle);
    else if (underMouse())
        fill = token_color(&UIThemeTokens::control_fill_hover);
    p.setPen(QPen(border, focused ? 2 : 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), dialog_px(4), dialog_px(4));

    const QFont font = page_font(13, checked ? 600 : 400);
    p.setFont(font);
    // Mark, gap and text are centred as one block. For a width of 120 with k = 12, g = 6 and t =
    // 60, x0 is 21 and the text starts at 39. Without a mark, k and g are 0 and the text is
    // centred alone.
    const int k = current ? dialog_px(12) : (configured ? dialog_px(6) : 0);
    const int g = k != 0 ? dialog_px(6) : 0;
    const int pad = dialog_px(10);
    const QFontMetrics metrics(font);
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, std::max(0, width() - g - 2 * pad - k));
    const int t = metrics.horizontalAdvance(shown);
    const int x0 = (width() - g - t - k) / 2;
    paint_mark(p, current, configured, x0, height() * 0.5, k);

    p.setPen(checked ? token_color(&UIThemeTokens::accent_text) : token_color(&UIThemeTokens::text_primary));
    p.drawText(QRect(x0 + k + g, 0, t, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

ChipGrid::ChipGrid(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(dialog_px(6));
}

ChipGrid::~ChipGrid()
{
    // The layout owns its items; the chips themselves belong to their parent widget.
    qDeleteAll(items_);
}

void ChipGrid::addItem(QLayoutItem* item)
{
    items_.append(item);
}

QLayoutItem* ChipGrid::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* ChipGrid::takeAt(int index)
{
    // The caller takes over ownership of the returned item.
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int ChipGrid::count() const
{
    return items_.size();
}

QSize ChipGrid::sizeHint() const
{
    const int width = kMaxColumns * min_cell_width + (kMaxColumns - 1) * spacing();
    return {width, heightForWidth(width)};
}

QSize ChipGrid::minimumSize() const
{
    return {min_cell_width, heightForWidth(min_cell_width)};
}

Qt::Orientations ChipGrid::expandingDirections() const
{
    return Qt::Horizontal;
}

void ChipGrid::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    do_layout(rect, true);
}

bool ChipGrid::hasHeightForWidth() const
{
    return true;
}

int ChipGrid::heightForWidth(int width) const
{
    return do_layout(QRect(0, 0, width, 0), false);
}

// A row of n cells has n - 1 gaps, hence the extra s: with cells of 100 and spacing 6, a width of
// 418 gives 424 / 106 = 4 columns and 417 gives 3. A width below one cell still yields 1.
int ChipGrid::columns_for(int width) const
{
    const int s = spacing();
    return std::clamp((width + s) / std::max(1, min_cell_width + s), 1, kMaxColumns);
}

// Seven items 34 high at width 400, with a minimum cell of 100 and spacing 6, get 3 columns of
// (400 - 12) / 3 = 129 and 3 rows, so the height is 3 * 34 + 2 * 6 = 114. The first item's height
// stands for all.
int ChipGrid::do_layout(const QRect& rect, bool apply) const
{
    const int n = items_.size();
    if (n == 0)
        return 0;
    const int s = spacing();
    const int columns = columns_for(rect.width());
    const int cell_width = std::max(0, (rect.width() - (columns - 1) * s) / columns);
    const int cell_height = items_.first()->sizeHint().height();
    if (apply) {
        for (int i = 0; i < n; ++i) {
            const int x = rect.x() + (i % columns) * (cell_width + s);
            const int y = rect.y() + (i / columns) * (cell_height + s);
            items_[i]->setGeometry(QRect(x, y, cell_width, cell_height));
        }
    }
    const int rows = (n + columns - 1) / columns;
    return rows * cell_height + (rows - 1) * s;
}

ProviderPicker::ProviderPicker(QWidget* parent) : QWidget(parent)
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, dialog_px(8));
    layout_->setSpacing(0);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    follow_theme(this, [this] { apply_style(); });
}

void ProviderPicker::add_section(const QString& title, const std::vector<std::pair<QString, QString>>& items)
{
    if (items.empty())
        return;
    if (layout_->count() > 0)
        layout_->addSpacing(dialog_px(14));
    auto* label = new PlainLabel(title, this);
    titles_.append(label);
    layout_->addWidget(label);
    layout_->addSpacing(dialog_px(6));
    auto* container = new QWidget(this);
    auto* grid = new ChipGrid(container);
    grids_.append(grid);
    for (const auto& [id, text] : items) {
        auto* chip = new ProviderChip(id, text, container);
        grid->addWidget(chip);
        group_->addButton(chip);
        chips_.insert(id, chip);
        // Uses clicked, not toggled, so the setChecked call in select does not trigger it again.
        connect(chip, &QAbstractButton::clicked, this, [this, id = id] { select(id); });
        widest_chip_ = std::max(widest_chip_, chip->sizeHint().width());
    }
    // One width for the chips of every section.
    for (ChipGrid* each : std::as_const(grids_)) {
        // A later section may bring a wider chip, so earlier grids are widened too; invalidate
        // makes their layouts recompute with the new width.
        each->min_cell_width = widest_chip_;
        each->invalidate();
    }
    layout_->addWidget(container);
    apply_style();
}

void ProviderPicker::select(const QString& id)
{
    ProviderChip* target = chips_.value(id);
    if (!target)
        return;
    // Comes before the early return, so the chip is checked even if its id is already current.
    target->setChecked(true);
    if (id == current_id_)
        return;
    // Stored before the callback, so current_id() is up to date inside it and a nested select of
    // the same id stops above.
    current_id_ = id;
    if (on_select)
        on_select(id);
}

QString ProviderPicker::chip_text(const QString& id) const
{
    const ProviderChip* target = chips_.value(id);
    return target ? target->text() : QString();
}

void ProviderPicker::apply_style()
{
    const QString rule = QStringLiteral("color: %1; font: 12px %2; padding: %3px %4px 0 %4px; background: transparent;")
                             .arg(theme_tokens().text_secondary, ui_font_family_css)
                             .arg(dialog_px(2))
                             .arg(dialog_px(1));
    for (QLabel* title : std::as_const(titles_))
        set_class_style_sheet(title, rule);
}

PageSwitcher::PageSwitcher(QWidget* parent) : QWidget(parent)
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
}

void PageSwitcher::add_page(QWidget* page)
{
    layout_->addWidget(page);
    pages_.append(page);
    // current_ starts at 0, so the first page added is shown and later ones stay hidden until
    // show_page picks them.
    page->setVisible(pages_.size() - 1 == current_);
}

void PageSwitcher::show_page(const QStringList& keys, const QString& id, const QPointer<SettingsCardGroup>& group)
{
    // An id missing from keys gives -1, which hides every page.
    current_ = keys.indexOf(id);
    for (int i = 0; i < pages_.size(); ++i) {
        // A deleted page leaves a null entry in its place, so the positions after it still match
        // keys.
        if (pages_[i])
            pages_[i]->setVisible(i == current_);
    }
    if (group)
        group->adjust_height();
}

QList<QWidget*> PageSwitcher::live_pages() const
{
    QList<QWidget*> out;
    for (const QPointer<QWidget>& page : pages_) {
        if (page)
            out.append(page.data());
    }
    return out;
}

bool PageSwitcher::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // Qt sends LayoutRequest when this widget's layout needs redoing, for instance after a page is
    // shown or hidden.
    if (event->type() == QEvent::LayoutRequest && on_layout_request)
        on_layout_request();
    return handled;
}

} // namespace velqa
