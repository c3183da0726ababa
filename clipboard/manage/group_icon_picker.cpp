/*
 * Lets a group's icon be typed, pasted or picked from a grid of emoji, and mirrors the choice in a
 * preview label. Choosing a category puts a new PickerEmojiGrid into the scroll area; its timer
 * then creates the buttons in batches, while EmojiGridLayout reserves their full height from the
 * start. A click on a cell goes through on_emoji_chosen and an edit of the field through
 * on_icon_text_changed, and both end at the preview. The preview is held weakly, as it may be
 * destroyed before the picker.
 */
#include "clipboard/manage/group_icon_picker.h"

#include "clipboard/emoji/emoji_catalogue.h"
#include "clipboard/emoji/emoji_images.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/inputs.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace velqa::clipboard {

namespace {

const char* const kGroupIconContext = "ManageDialog";
// A batch ends at whichever limit comes first, this count or the time below. The time is checked
// after a cell is added, so even a slow batch adds one and the filling moves on.
constexpr int kCellsPerBatch = 12;
constexpr qint64 kBatchMilliseconds = 4;

// Emoji drawn from a colour emoji font rather than whichever text font holds a plain glyph.
void use_emoji_font(QWidget* widget)
{
    // Starts from the widget's own font so that just the families change.
    QFont font = widget->font();
    font.setFamilies(emoji_font_families());
    widget->setFont(font);
}

double dialog_factor()
{
    return DialogScaleManager::instance()->percent() / 100.0;
}

int px(int length)
{
    return dialog_px(length);
}

// The picker's category buttons are a touch wider and taller than its other metrics.
int px_46_45(int length)
{
    // At a dialog scale of 100 percent the factor is 46/45, about 1.022; at 150 percent it is
    // about 1.533.
    return int(scale_length(length, dialog_factor() * 46.0 / 45.0));
}

int px_6_5(int length)
{
    return int(scale_length(length, dialog_factor() * 1.2));
}

// Cells of a fixed size in as many columns as the width holds; the height is that of every cell
// the grid will hold, so the scroll range is final before the cells exist.
class EmojiGridLayout : public QLayout {
  public:
    explicit EmojiGridLayout(int total) : total_(total)
    {
        setSpacing(px(2));
        setContentsMargins(px(2), px(2), px(2), px(2));
    }
    ~EmojiGridLayout() override
    {
        // The layout owns its items, not the buttons they wrap: those are children of the grid
        // widget and are deleted with it.
        for (QLayoutItem* item : items_)
            delete item;
    }

    void addItem(QLayoutItem* item) override
    {
        items_.push_back(item);
        invalidate();
    }
    QLayoutItem* itemAt(int index) const override
    {
        // Qt walks a layout by raising the index until it gets null, so an index past the end must
        // return null.
        return index >= 0 && index < int(items_.size()) ? items_[std::size_t(index)] : nullptr;
    }
    QLayoutItem* takeAt(int index) override
    {
        if (index < 0 || index >= int(items_.size()))
            return nullptr;
        // The item now belongs to the caller, and the items after it move up one cell.
        QLayoutItem* item = items_[std::size_t(index)];
        items_.erase(items_.begin() + index);
        invalidate();
        return item;
    }
    int count() const override { return int(items_.size()); }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }
    // With this the resizable scroll area asks heightForWidth how tall to make the grid. Otherwise
    // the grid would be no taller than the viewport and the lower rows could not be scrolled to.
    bool hasHeightForWidth() const override { return true; }

    int columns(int width) const
    {
        const QMargins m = contentsMargins();
        // n cells have n - 1 gaps between them, so one extra gap is added to the width before
        // dividing. With cells of 36, gaps and margins of 2 and a width of 400, this is 398 / 38,
        // so 10 columns. The minimum of 1 keeps a very narrow width from causing a division by
        // zero in the callers.
        return std::max(1, (width + spacing() - m.left() - m.right()) / (cell_ + spacing()));
    }
    int heightForWidth(int width) const override
    {
        const QMargins m = contentsMargins();
        const int columns_ = columns(width);
        // Rounds up and counts total_, not the cells present so far: 25 emoji in 10 columns make 3
        // rows, which is 3 * 36 + 2 * 2 + 4 = 116 high. With no emoji the height is the margins
        // alone.
        const int rows = (total_ + columns_ - 1) / columns_;
        return rows * cell_ + spacing() * std::max(0, rows - 1) + m.top() + m.bottom();
    }
    QSize minimumSize() const override
    {
        const QMargins m = contentsMargins();
        // Room for a single cell, so the grid can shrink to one column.
        return {cell_ + m.left() + m.right(), cell_ + m.top() + m.bottom()};
    }
    QSize sizeHint() const override { return minimumSize(); }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        const QMargins m = contentsMargins();
        const int columns_ = columns(rect.width());
        // With the same sizes and 10 columns, cell 12 falls in column 2 of row 1, at x = 2 + 38 *
        // 2 = 78 and y = 2 + 38 = 40 from the corner.
        for (int i = 0; i < count(); ++i)
            items_[std::size_t(i)]->setGeometry(QRect(rect.x() + m.left() + (cell_ + spacing()) * (i % columns_),
                                                      rect.y() + m.top() + (cell_ + spacing()) * (i / columns_), cell_,
                                                      cell_));
    }

  private:
    std::vector<QLayoutItem*> items_;
    // Must equal the fixed size fill_batch gives its buttons, or they would not fit their places.
    int cell_ = px(36);
    int total_;
};

class PickerEmojiGrid : public QWidget {
  public:
    // emoji_ is declared before layout_, so the list has already been moved in when its size is
    // taken.
    PickerEmojiGrid(GroupIconPicker* owner, QScrollArea* area, QStringList emoji)
        : owner_(owner), area_(area), emoji_(std::move(emoji)), layout_(new EmojiGridLayout(int(emoji_.size()))),
          cell_style_(cell_style())
    {
        setLayout(layout_);
        set_class_style_sheet(this, QStringLiteral("background: transparent;"));
        // The timer is a member with a parent: it is destroyed before the QWidget base deletes its
        // children and leaves their list by then, so it is not deleted twice.
        fill_timer_.setParent(this);
        fill_timer_.setSingleShot(true);
        // A short pause between batches returns control to the event loop, where input and
        // painting get their turn.
        fill_timer_.setInterval(1);
        QObject::connect(&fill_timer_, &QTimer::timeout, this, [this] { fill_batch(); });
    }

    void start_filling() { fill_timer_.start(); }

  private:
    static QString cell_style()
    {
        const UIThemeTokens& tokens = theme_tokens();
        return QStringLiteral("\n        QPushButton {\n            background: transparent; border: none;\n"
                              "            border-radius: %1px; font-size: %2px; padding: 0px;\n        }\n"
                              "        QPushButton:hover {\n            background: %3;\n        }\n"
                              "        QPushButton:pressed {\n            background: %4;\n        }\n    ")
            .arg(px(4))
            .arg(px(22))
            .arg(tokens.subtle_fill_hover, tokens.divider);
    }

    // Stops once the picker is gone or this grid no longer shows: a newer category replaced it.
    void fill_batch()
    {
        if (!owner_ || !area_ || area_->widget() != this)
            return;
        QElapsedTimer elapsed;
        elapsed.start();
        // The number of cells in the layout doubles as the index of the next emoji, so no separate
        // progress is kept. Thirty emoji are made as 0 to 11, 12 to 23 and 24 to 29 when the time
        // limit does not cut in.
        const int end = std::min(int(emoji_.size()), layout_->count() + kCellsPerBatch);
        for (int i = layout_->count(); i < end; ++i) {
            const QString emoji = emoji_[i];
            auto* cell = new QPushButton(emoji, this);
            cell->setFixedSize(px(36), px(36));
            // Push buttons in a dialog are auto-default, so without this Enter could press a cell.
            cell->setAutoDefault(false);
            cell->setCursor(Qt::PointingHandCursor);
            cell->setStyleSheet(cell_style_);
            use_emoji_font(cell);
            // Captures the emoji by value, since the loop variable is gone by the time of a click,
            // and the picker by QPointer, so a click after its end does nothing.
            QObject::connect(cell, &QPushButton::clicked, this, [owner = owner_, emoji] {
                if (owner)
                    owner->on_emoji_chosen(emoji);
            });
            layout_->addWidget(cell);
            // A child created under a widget that is already visible starts hidden.
            cell->show();
            if (elapsed.elapsed() >= kBatchMilliseconds)
                break;
        }
        // The timer is single-shot, so it has to be started again for the next batch.
        if (layout_->count() < emoji_.size())
            fill_timer_.start();
    }

    QPointer<GroupIconPicker> owner_;
    QPointer<QScrollArea> area_;
    QStringList emoji_;
    EmojiGridLayout* layout_;
    QString cell_style_;
    QTimer fill_timer_;
};

} // namespace

const QString kDefaultGroupIcon = QStringLiteral("📁");

QString first_grapheme(const QString& text)
{
    if (text.isEmpty())
        return {};
    // One visible emoji may span several code points, and a single code point may take two QChars.
    // For two folder emoji, four QChars long, the first boundary is at 2 and the first folder is
    // returned whole.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype position = finder.toNextBoundary();
    if (position <= 0 || position >= text.size())
        return text;
    return text.left(position);
}

IconPreview::IconPreview(const QString& icon, QWidget* parent) : PlainLabel(icon, parent)
{
    setFixedSize(px(52), px(52));
    setAlignment(Qt::AlignCenter);
    use_emoji_font(this);
    _apply_theme();
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, &IconPreview::_apply_theme);
}

void IconPreview::_apply_theme()
{
    const UIThemeTokens& tokens = theme_tokens();
    // Set again here so that one call also picks up a changed dialog scale.
    setFixedSize(px(52), px(52));
    setStyleSheet(
        QStringLiteral("QLabel { font-size: %1px; background: %2; border: 1px solid %3; border-radius: %4px; }")
            .arg(px(28))
            .arg(tokens.card_fill, tokens.card_stroke)
            .arg(px(4)));
}

GroupIconPicker::GroupIconPicker(const QString& initial_icon, IconPreview* preview, QWidget* parent)
    : QFrame(parent), preview_(preview)
{
    setObjectName(QStringLiteral("ManageSectionCard"));
    auto* card = new QVBoxLayout(this);
    card->setContentsMargins(px(12), px(8), px(12), px(6));
    card->setSpacing(px(6));

    icon_field_ = new LineEdit(this);
    icon_field_->setPlaceholderText(velqa::tr("Enter or paste emoji...", kGroupIconContext));
    // Set before the signal is connected, so the initial icon does not run on_icon_text_changed
    // and the preview keeps what its creator gave it.
    icon_field_->setText(initial_icon);
    icon_field_->setFixedWidth(px(150));
    connect(icon_field_, &QLineEdit::textChanged, this, &GroupIconPicker::on_icon_text_changed);

    const EmojiGroups catalogue = load_emoji_groups();
    category_names_ = catalogue.order;
    emoji_by_category_ = catalogue.groups;
    auto* row = new QHBoxLayout;
    row->setSpacing(px(2));
    row->setContentsMargins(0, 0, 0, 0);
    // Buttons are appended in the order of category_names_, so one index serves both lists, as
    // select_emoji_category relies on.
    for (int i = 0; i < category_names_.size(); ++i) {
        auto* button = new QPushButton(group_icon_emoji(category_names_[i]), this);
        button->setFixedSize(px_46_45(36), px_6_5(30));
        button->setCursor(Qt::PointingHandCursor);
        button->setCheckable(true);
        use_emoji_font(button);
        style_category_button(button, false);
        connect(button, &QPushButton::clicked, this, [this, i] { select_emoji_category(i); });
        row->addWidget(button);
        category_buttons_ << button;
    }
    row->addStretch();
    row->addWidget(icon_field_);
    card->addLayout(row);

    grid_area_ = new QScrollArea(this);
    // The grid's width follows the viewport, so its columns reflow when the picker is resized and
    // a horizontal bar is not needed.
    grid_area_->setWidgetResizable(true);
    grid_area_->setMinimumHeight(px_6_5(110));
    grid_area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_area_->setStyleSheet(QStringLiteral("QScrollArea { border: none; background: transparent; }"));
    card->addWidget(grid_area_, 1);

    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, &GroupIconPicker::apply_theme);
    // Comes last because it uses the buttons and the scroll area built above.
    select_emoji_category(0);
}

void GroupIconPicker::style_category_button(QPushButton* button, bool selected) const
{
    const UIThemeTokens& tokens = theme_tokens();
    // A selected button gets the same colour for hover as for its background, so pointing at it
    // changes nothing.
    button->setStyleSheet(QStringLiteral("\n        QPushButton {\n            color: %1;\n"
                                         "            background: %2; border: none;\n"
                                         "            border-radius: %3px; font-size: %4px;\n"
                                         "            padding: %5px 0px;\n        }\n"
                                         "        QPushButton:hover { background: %6; }\n    ")
                              .arg(tokens.text_primary, selected ? tokens.divider : QStringLiteral("transparent"))
                              .arg(px(4))
                              .arg(px(18))
                              .arg(px_6_5(2))
                              .arg(selected ? tokens.divider : tokens.subtle_fill_hover));
}

void GroupIconPicker::apply_theme()
{
    for (int i = 0; i < category_buttons_.size(); ++i)
        style_category_button(category_buttons_[i], i == selected_category_);
}

void GroupIconPicker::select_emoji_category(int index)
{
    // An empty catalogue gives no buttons; no grid is made then.
    if (category_buttons_.isEmpty())
        return;
    selected_category_ = index;
    for (int i = 0; i < category_buttons_.size(); ++i) {
        // A checkable button toggles itself when clicked, so a second click on the selected
        // category would uncheck it. Setting every state from the index puts that right.
        category_buttons_[i]->setChecked(i == index);
        style_category_button(category_buttons_[i], i == index);
    }
    // An index out of range checks no button and shows an empty grid.
    const QStringList emoji =
        index >= 0 && index < category_names_.size() ? emoji_by_category_.value(category_names_[index]) : QStringList();
    auto* grid = new PickerEmojiGrid(this, grid_area_, emoji);
    grid_area_->setWidget(grid); // the previous grid, and its filling, end here
    // Started after setWidget, since fill_batch gives up when its grid is not the one in the
    // scroll area.
    grid->start_filling();
}

void GroupIconPicker::on_icon_text_changed(const QString& text)
{
    if (!preview_)
        return;
    // Just the preview falls back to the folder; the field stays empty.
    if (text.isEmpty()) {
        preview_->setText(kDefaultGroupIcon);
        return;
    }
    const QString icon = first_grapheme(text);
    if (icon.size() < text.size()) {
        // Without the blocker setText would emit textChanged and enter this slot again.
        const QSignalBlocker blocker(icon_field_);
        icon_field_->setText(icon);
    }
    preview_->setText(icon);
}

void GroupIconPicker::on_emoji_chosen(const QString& emoji)
{
    if (!preview_)
        return;
    // This normally updates the preview through textChanged. The signal does not come when the
    // field already holds this emoji, so the preview is also set directly.
    icon_field_->setText(emoji);
    preview_->setText(emoji);
}

} // namespace velqa::clipboard
