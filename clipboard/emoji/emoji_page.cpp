/*
 * Joins the emoji grid, the category strip and the image provider into one page with recents,
 * search and keyboard control. rebuild_sections turns the current state (recent_, search_text_,
 * language_) into grid sections, and fit_grid then sizes the grid inside the scroll area.
 * Scrolling moves the strip's current tab through sync_strip, and a click on a tab scrolls through
 * jump_to_category. Keys from the grid and the search input arrive in eventFilter. Cells painted
 * without an image come back through on_painted_without, which requests them, and the provider's
 * ready signal repaints the grid.
 */
#include "clipboard/emoji/emoji_page.h"

#include "clipboard/emoji/emoji_catalogue.h"
#include "clipboard/emoji/emoji_category_strip.h"
#include "clipboard/emoji/emoji_images.h"
#include "clipboard/theme/clipboard_style_sheets.h"
#include "core/global_constants.h"
#include "ui/i18n.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace velqa::clipboard {

namespace {

constexpr const char* kEmojiContext = "EmojiPage";
// This key takes index 0 of categories_, which is why loops over the catalogue groups start at 1.
const QString kRecent = QStringLiteral("recent");

// The labels' sources, so that the translation files carry them.
[[maybe_unused]] constexpr const char* kLabels[] = {
    QT_TRANSLATE_NOOP("EmojiPage", "Smileys & Emotion"), QT_TRANSLATE_NOOP("EmojiPage", "People & Body"),
    QT_TRANSLATE_NOOP("EmojiPage", "Animals & Nature"),  QT_TRANSLATE_NOOP("EmojiPage", "Food & Drink"),
    QT_TRANSLATE_NOOP("EmojiPage", "Travel & Places"),   QT_TRANSLATE_NOOP("EmojiPage", "Activities"),
    QT_TRANSLATE_NOOP("EmojiPage", "Objects"),           QT_TRANSLATE_NOOP("EmojiPage", "Symbols"),
};

// Only the first character is tested. It keeps out control characters, such as the one Backspace
// delivers, and a leading space, so neither starts a search.
bool is_printable_text(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    return first.isPrint() && !first.isSpace();
}

} // namespace

// A key without an entry gets the smileys icon.
QString emoji_category_icon(const QString& key)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("recent"), QStringLiteral("recent")},
        {QStringLiteral("Smileys & Emotion"), QStringLiteral("smileys")},
        {QStringLiteral("People & Body"), QStringLiteral("people")},
        {QStringLiteral("Animals & Nature"), QStringLiteral("animals")},
        {QStringLiteral("Food & Drink"), QStringLiteral("food")},
        {QStringLiteral("Travel & Places"), QStringLiteral("travel")},
        {QStringLiteral("Activities"), QStringLiteral("activities")},
        {QStringLiteral("Objects"), QStringLiteral("objects")},
        {QStringLiteral("Symbols"), QStringLiteral("symbols")},
    };
    return svg_path(QStringLiteral("emoji_categories/%1.svg").arg(names.value(key, QStringLiteral("smileys"))));
}

EmojiPage::EmojiPage(const Theme& theme, QWidget* parent) : QWidget(parent), theme_(theme)
{
    const EmojiGroups catalogue = load_emoji_groups();
    groups_ = catalogue.groups;
    categories_ = QStringList{kRecent} + catalogue.order;
    images_ = new EmojiImages(this);
    strip_ = new EmojiCategoryStrip(this);
    grid_ = new EmojiGrid;
    grid_->set_images(images_);
    // language_ is read at the time of the lookup, so tooltips follow retranslate without setting
    // this again.
    grid_->set_name_lookup(
        [this](const QString& emoji) { return emoji_display_name(emoji_name_table(language_), emoji); });
    scroll_area_ = new QScrollArea(this);
    scroll_area_->setObjectName(QStringLiteral("emojiScroll"));
    scroll_area_->setFrameShape(QFrame::NoFrame);
    scroll_area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The grid's height depends on its width, so fit_grid sets its size instead of the scroll
    // area.
    scroll_area_->setWidgetResizable(false);
    scroll_area_->setWidget(grid_);
    scroll_area_->viewport()->installEventFilter(this);
    grid_->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scroll_area_, 1);
    layout->addWidget(strip_, 0);

    connect(strip_, &EmojiCategoryStrip::category_clicked, this, &EmojiPage::jump_to_category);
    connect(grid_, &EmojiGrid::activated, this, &EmojiPage::emoji_activated);
    connect(grid_, &EmojiGrid::cursor_moved, this, [this](const QRect& rect) {
        // Aims at the cell's centre with a vertical margin of one cell height, so the whole cell
        // and a little of its surroundings come into view.
        scroll_area_->ensureVisible((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2, 0,
                                    rect.height());
    });
    connect(scroll_area_->verticalScrollBar(), &QScrollBar::valueChanged, this, &EmojiPage::sync_strip);
    connect(grid_, &EmojiGrid::painted_without, this, &EmojiPage::on_painted_without);
    connect(images_, &EmojiImages::ready, grid_, qOverload<>(&QWidget::update));
    apply_theme(theme, 0);
    // Comes last because it fills the strip and the grid for the first time and needs both of them
    // in place.
    retranslate();
}

QString EmojiPage::category_label(const QString& key) const
{
    if (key == kRecent)
        return velqa::tr("Recently Used", kEmojiContext);
    if (groups_.contains(key) || categories_.contains(key))
        return velqa::tr(key, kEmojiContext);
    return key;
}

// Starts after the recents, whose emoji would otherwise turn up twice in search results.
QStringList EmojiPage::catalogue_emoji() const
{
    QStringList all;
    for (qsizetype i = 1; i < categories_.size(); ++i)
        all += groups_.value(categories_[i]);
    return all;
}

void EmojiPage::set_recent(const QStringList& recent)
{
    recent_ = recent.mid(0, kMaxRecentEmoji);
    rebuild_sections();
}

// A search puts all hits in one section; no hits leave the list empty, and the grid shows its
// empty text. Without recents their section is left out, so a section index may be one less than
// the category index; code that goes from one to the other compares keys. The grid loses its
// cursor here.
void EmojiPage::rebuild_sections()
{
    QList<EmojiSection> sections;
    if (searching()) {
        QList<const EmojiNameTable*> tables{&emoji_name_table(language_)};
        // English names are searched as well, so an English word finds emoji in any interface
        // language.
        if (language_ != QLatin1String("en"))
            tables << &emoji_name_table(QStringLiteral("en"));
        const QStringList results = filter_emoji(catalogue_emoji(), search_text_, tables);
        if (!results.isEmpty())
            sections << EmojiSection{QStringLiteral("search"), velqa::tr("Search Results", kEmojiContext), results};
    } else {
        if (!recent_.isEmpty())
            sections << EmojiSection{kRecent, velqa::tr("Recently Used", kEmojiContext), recent_};
        for (qsizetype i = 1; i < categories_.size(); ++i)
            sections << EmojiSection{categories_[i], category_label(categories_[i]), groups_.value(categories_[i])};
    }
    grid_->set_sections(sections);
    strip_->set_dimmed(searching());
    // Has to follow set_sections, as the height is computed from the new sections.
    fit_grid();
}

void EmojiPage::fit_grid()
{
    const QWidget* viewport = scroll_area_->viewport();
    const int width = viewport->width();
    // Before the first layout there is no width to fit; the viewport's resize event calls this
    // again.
    if (width <= 0)
        return;
    // Set first, because heightForWidth below includes it.
    grid_->set_viewport_height(viewport->height());
    grid_->resize(width, std::max(viewport->height(), grid_->heightForWidth(width)));
}

void EmojiPage::set_scroll(int value)
{
    scroll_area_->verticalScrollBar()->setValue(value);
}

int EmojiPage::section_top(int index) const
{
    const QList<int>& tops = grid_->section_tops();
    return index >= 0 && index < tops.size() ? tops[index] : 0;
}

// A key without a section gives 0, so the tab of an empty recent list leads to the top.
int EmojiPage::section_top_of(const QString& key) const
{
    const QList<EmojiSection>& sections = grid_->sections();
    for (int i = 0; i < sections.size(); ++i)
        if (sections[i].key == key)
            return section_top(i);
    return 0;
}

// Moves the emoji to the front: using C with A, B, C stored gives C, A, B. A full list loses its
// last entry to a new emoji, and using the first one again changes nothing.
void EmojiPage::record_recent(const QString& emoji)
{
    if (emoji.isEmpty())
        return;
    QStringList updated{emoji};
    for (const QString& used : recent_) {
        if (updated.size() >= kMaxRecentEmoji)
            break;
        if (used != emoji)
            updated << used;
    }
    if (updated == recent_)
        return;
    // The cursor and the groups below the recent section stay where they were on screen.
    std::optional<std::pair<QString, int>> noted;
    // Noted as section key and position, because the rebuild replaces the cells and makes the
    // index useless.
    if (const std::optional<int> cursor = grid_->cursor()) {
        const EmojiCell& cell = grid_->cells()[*cursor];
        noted = std::pair{grid_->sections()[cell.section].key, cell.index};
    }
    const int scroll = scroll_area_->verticalScrollBar()->value();
    // The anchor is the top of the first catalogue group: section 0 while there are no recents,
    // section 1 otherwise. After the rebuild it is always section 1, since the list then has at
    // least one entry.
    const int old_anchor = searching() ? 0 : section_top(recent_.isEmpty() ? 0 : 1);
    recent_ = updated;
    rebuild_sections();
    // If the recents grow from one row to two, the first group moves from 60 to 94, and a scroll
    // value of 200 becomes 94 - 60 + 200 = 234. At 0 the page stays at the top, where the new
    // recent shows.
    if (scroll > 0 && !searching())
        set_scroll(section_top(1) - old_anchor + scroll);
    if (!noted)
        return;
    const QList<EmojiSection>& sections = grid_->sections();
    for (int s = 0; s < sections.size(); ++s) {
        if (sections[s].key != noted->first)
            continue;
        // In the recents the cursor goes to the front, where the emoji just used now is; elsewhere
        // the positions have not changed.
        const int position = noted->first == kRecent ? 0 : noted->second;
        const QList<EmojiCell>& cells = grid_->cells();
        for (int i = 0; i < cells.size(); ++i)
            if (cells[i].section == s && cells[i].index == position)
                grid_->set_cursor(i);
        return;
    }
}

void EmojiPage::set_search_text(const QString& text)
{
    if (text == search_text_)
        return;
    search_text_ = text;
    rebuild_sections();
    set_scroll(0);
    // Called directly because the scroll bar sends no valueChanged when it was at 0 already, and
    // the strip would keep its old tab after a search ends.
    sync_strip();
}

void EmojiPage::set_search_input(QWidget* input)
{
    // The filter comes off the previous input first, or its keys would still be offered to this
    // page.
    if (search_input_)
        search_input_->removeEventFilter(this);
    search_input_ = input;
    if (search_input_)
        search_input_->installEventFilter(this);
}

void EmojiPage::set_strip_visible(bool visible)
{
    strip_->setVisible(visible);
}

void EmojiPage::apply_theme(const Theme& theme, int window_opacity)
{
    theme_ = theme;
    window_opacity_ = window_opacity;
    const QColor background = translucent_background(theme, window_opacity);
    strip_->set_theme(theme, background);
    grid_->set_theme(theme, background);
    scroll_area_->setStyleSheet(emoji_scroll_style(theme));
}

void EmojiPage::retranslate()
{
    // Read before the rebuild below, which picks its search tables by it.
    language_ = current_language_code();
    QStringList icons;
    QStringList labels;
    for (const QString& key : categories_) {
        icons << emoji_category_icon(key);
        labels << category_label(key);
    }
    strip_->set_tabs(icons, labels);
    grid_->set_empty_text(velqa::tr("No emoji found", kEmojiContext));
    rebuild_sections();
}

void EmojiPage::rescale()
{
    strip_->rescale();
    // Needed even though fit_grid follows: if the size comes out the same, Qt sends no resize
    // event and the cells would keep the old scale.
    grid_->relayout();
    grid_->updateGeometry();
    grid_->update();
    apply_theme(theme_, window_opacity_);
    fit_grid();
}

void EmojiPage::jump_to_category(int index)
{
    if (index < 0 || index >= categories_.size())
        return;
    if (searching()) {
        emit clear_search_requested();
        // A receiver may already have cleared the search through set_search_text. If not, the page
        // does it itself, because the scroll target below exists only among the category sections.
        if (searching()) {
            search_text_.clear();
            rebuild_sections();
            set_scroll(0);
            sync_strip();
        }
    }
    set_scroll(section_top_of(categories_[index]));
    // Set after scrolling, which may run sync_strip and pick another tab, for instance when a
    // clicked recent tab has no section.
    strip_->set_current(index);
}

void EmojiPage::sync_strip()
{
    const QList<EmojiSection>& sections = grid_->sections();
    if (searching() || sections.isEmpty())
        return;
    // The allowance makes a section current slightly before its title reaches the top: with tops
    // at 2 and 60, the second takes over from a scroll value of 36.
    const int limit = scroll_area_->verticalScrollBar()->value() + ui_px(24);
    int current = 0;
    for (int i = 0; i < sections.size(); ++i)
        if (section_top(i) <= limit)
            current = i;
    // Goes by key, since section and category indexes differ while the recents are missing.
    strip_->set_current(static_cast<int>(categories_.indexOf(sections[current].key)));
}

void EmojiPage::focus_grid()
{
    grid_->setFocus(Qt::OtherFocusReason);
}

// Tells the caller whether there was a cursor to remove, so that the key can mean something else
// when there was none.
bool EmojiPage::clear_cursor()
{
    if (!grid_->cursor())
        return false;
    grid_->set_cursor(std::nullopt);
    return true;
}

// Returns whether the key was used. Left and Right without a cursor are refused, which lets
// filter_grid_key turn them into a group switch. Up without a cursor is used up with no effect.
bool EmojiPage::handle_navigation_key(int key, bool auto_repeat)
{
    const std::optional<int> cursor = grid_->cursor();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The first Enter outside a search just places the cursor. During a search it activates
        // the first result right away.
        if (!cursor && !searching()) {
            grid_->set_cursor(0);
        } else if (!grid_->cells().isEmpty()) {
            // A copy, as the grid's click hands over: recording it rebuilds the cells.
            const QString emoji = grid_->cells()[cursor.value_or(0)].emoji;
            emit emoji_activated(emoji);
        }
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (!cursor)
            return false;
        grid_->move_cursor(key == Qt::Key_Left ? -1 : 1, 0);
        return true;
    case Qt::Key_Down:
        if (cursor)
            grid_->move_cursor(0, 1);
        else
            grid_->set_cursor(0);
        return true;
    case Qt::Key_Up:
        if (!cursor)
            return true;
        if (grid_->cells()[*cursor].row == 0) {
            // Holding Up stops on the top row; a fresh press leaves the grid's cursor.
            if (!auto_repeat)
                grid_->set_cursor(std::nullopt);
        } else {
            grid_->move_cursor(0, -1);
        }
        return true;
    default:
        return false;
    }
}

// configure must come first, as requests before it are ignored. The sizes have to match those the
// grid passes when painting, or its first paint would throw these images away.
void EmojiPage::warm_recent_images()
{
    images_->configure(ui_px(22), ui_px(28), grid_->devicePixelRatioF());
    images_->request(recent_, false);
}

void EmojiPage::showEvent(QShowEvent* event)
{
    // Only noted here; the catalogue is requested once the first paint lacking an image has
    // reported it, so the page appears before that work is queued.
    preload_pending_ = true;
    QWidget::showEvent(event);
}

void EmojiPage::on_painted_without(const QStringList& missing)
{
    // Never from inside the paint: the request waits for the event loop.
    QTimer::singleShot(0, this, [this, missing] {
        images_->request(missing, true);
        if (!preload_pending_)
            return;
        preload_pending_ = false;
        images_->configure(ui_px(22), ui_px(28), grid_->devicePixelRatioF());
        // Urgent requests go to the front of the queue, so the recents come ahead of the whole
        // catalogue, which is filled in behind as background work.
        images_->request(recent_, true);
        images_->request(catalogue_emoji(), false);
    });
}

bool EmojiPage::filter_grid_key(QKeyEvent* key)
{
    if (handle_navigation_key(key->key(), key->isAutoRepeat()))
        return true;
    // These get here only when the grid has no cursor to move.
    if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) {
        emit switch_group_requested(key->key() == Qt::Key_Left ? -1 : 1);
        return true;
    }
    // Shift is left out on purpose of the test, as it is part of typing capitals and signs.
    const bool modified = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!modified && is_printable_text(key->text())) {
        emit text_typed(key->text());
        return true;
    }
    return false;
}

bool EmojiPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_area_->viewport() && event->type() == QEvent::Resize) {
        fit_grid();
        // Not consumed, so the scroll area still handles its own resize.
        return false;
    }
    if (event->type() != QEvent::KeyPress || !isVisible())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (search_input_ && watched == search_input_) {
        // The input keeps its other keys, Left, Right and Enter among them, for editing. Down
        // always enters the grid, Up only while a cursor is there, and the focus follows so that
        // later keys go to the grid directly.
        const bool take = key->key() == Qt::Key_Down || (key->key() == Qt::Key_Up && grid_->cursor());
        if (!take)
            return false;
        handle_navigation_key(key->key(), key->isAutoRepeat());
        focus_grid();
        return true;
    }
    if (watched == grid_)
        return filter_grid_key(key);
    return false;
}

} // namespace velqa::clipboard
