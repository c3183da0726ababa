#pragma once
// The emoji picker page of the history window: the recently used emoji and the catalogue groups
// in one scrolling grid above a strip of category tabs, filtered by the window's search text,
// with a keyboard cursor. It reports the chosen emoji; the window pastes it, stores the recent
// list and owns the search box. It decides when the emoji images are asked for: what is on
// screen at once, the whole catalogue behind it once after each show. GUI thread.

#include "clipboard/emoji/emoji_grid.h"
#include "clipboard/theme/clipboard_theme.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QScrollArea;

namespace velqa::clipboard {

class EmojiCategoryStrip;
class EmojiImages;

inline constexpr int kMaxRecentEmoji = 24;

// The SVG of a category tab ("recent" or a group name).
QString emoji_category_icon(const QString& key);

class EmojiPage : public QWidget {
    Q_OBJECT

  public:
    explicit EmojiPage(const Theme& theme, QWidget* parent = nullptr);

    void set_recent(const QStringList& recent);
    void record_recent(const QString& emoji);
    const QStringList& recent() const { return recent_; }
    void set_search_text(const QString& text);
    void set_search_input(QWidget* input);
    void set_strip_visible(bool visible);
    void apply_theme(const Theme& theme, int window_opacity);
    void retranslate();
    void rescale();
    void focus_grid();
    bool clear_cursor();
    bool handle_navigation_key(int key, bool auto_repeat);
    void warm_recent_images();

    EmojiGrid* grid() const { return grid_; }
    EmojiCategoryStrip* strip() const { return strip_; }
    QScrollArea* scroll_area() const { return scroll_area_; }
    EmojiImages* images() const { return images_; }
    const QStringList& categories() const { return categories_; }
    QString category_label(const QString& key) const;

  signals:
    void emoji_activated(const QString& emoji);
    void clear_search_requested();
    void text_typed(const QString& text);
    void switch_group_requested(int delta);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void rebuild_sections();
    void fit_grid();
    void jump_to_category(int index);
    void sync_strip();
    void on_painted_without(const QStringList& missing);
    bool searching() const { return !search_text_.isEmpty(); }
    QStringList catalogue_emoji() const;
    int section_top(int index) const;
    int section_top_of(const QString& key) const;
    void set_scroll(int value);
    bool filter_grid_key(QKeyEvent* event);

    EmojiCategoryStrip* strip_ = nullptr;
    EmojiGrid* grid_ = nullptr;
    QScrollArea* scroll_area_ = nullptr;
    EmojiImages* images_ = nullptr;
    QStringList categories_;
    QHash<QString, QStringList> groups_;
    QStringList recent_;
    QString search_text_;
    QString language_;
    QPointer<QWidget> search_input_;
    Theme theme_;
    int window_opacity_ = 0;
    bool preload_pending_ = false;
};

} // namespace velqa::clipboard
