#pragma once
// The scrolled content of the emoji page: titled sections of emoji in a grid whose column count
// follows the width, each cell painted from the emoji images (a dot while an image is missing,
// reported after the paint), with hover, press and a keyboard cursor. The page hands it finished
// sections and routes the keys; the grid offers the cursor operations. GUI thread.

#include "clipboard/theme/clipboard_theme.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace velqa::clipboard {

class EmojiImages;

struct EmojiSection {
    QString key; // "recent", "search" or a group name
    QString label;
    QStringList emojis;
};

struct EmojiCell {
    QString emoji;
    QRect rect;
    int row = 0; // over the whole grid
    int section = 0;
    int index = 0; // within its section
};

class EmojiGrid : public QWidget {
    Q_OBJECT

  public:
    explicit EmojiGrid(QWidget* parent = nullptr);

    void set_sections(const QList<EmojiSection>& sections);
    void set_empty_text(const QString& text);
    void set_viewport_height(int height) { viewport_height_ = height; }
    void set_name_lookup(std::function<QString(const QString&)> lookup) { name_lookup_ = std::move(lookup); }
    void set_images(EmojiImages* images) { images_ = images; }
    void set_theme(const Theme& theme, const QColor& background);

    const QList<EmojiSection>& sections() const { return sections_; }
    const QList<EmojiCell>& cells() const { return cells_; }
    const QList<int>& section_tops() const { return section_tops_; }
    const QList<QList<int>>& rows() const { return rows_; }
    std::optional<int> cursor() const { return cursor_; }
    int columns() const { return columns_; }
    int hover() const { return hover_; }
    const QString& empty_text() const { return empty_text_; }

    void relayout();
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    int cell_at(QPoint point) const;
    void set_cursor(std::optional<int> index);
    void move_cursor(int dx, int dy);
    void update_cell(int index);

  signals:
    void activated(const QString& emoji);
    void cursor_moved(const QRect& rect);
    void painted_without(const QStringList& emojis);

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // The layout at width; cells, tops and rows only when asked for.
    int lay_out(int width, QList<EmojiCell>* cells, QList<int>* tops, QList<QList<int>>* rows) const;
    void paint_cells(QPainter& painter, const QRect& area);

    QList<EmojiSection> sections_;
    QList<EmojiCell> cells_;
    QList<int> section_tops_;
    QList<QList<int>> rows_;
    int columns_ = 1;
    int hover_ = -1;
    int pressed_ = -1;
    int viewport_height_ = 0;
    std::optional<int> cursor_;
    QString empty_text_;
    std::function<QString(const QString&)> name_lookup_;
    Theme theme_;
    QColor background_;
    EmojiImages* images_ = nullptr; // the page's, which outlives the grid
};

} // namespace velqa::clipboard
