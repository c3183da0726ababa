#pragma once
// A file pin's card page: a grid of 250 x 58 cells, one card per file or folder with its icon,
// its name on up to two lines and its size or "Folder"; when the grid has fewer cells than
// paths, its last cell says how many items there are in all. Value class, copied into the pin
// window. Also the file helpers the pin's menu and keys use (open, copy as files or paths).

#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;
class QWidget;

namespace velqa {

class PinFileCard {
  public:
    static constexpr int kCellWidth = 250;
    static constexpr int kCellHeight = 58;

    PinFileCard() = default;
    PinFileCard(const QList<QString>& paths, const QSize& maximum_size);

    QRect cell_rect(int index) const;
    // The card under a point in card coordinates; -1 outside the grid and on the overflow cell.
    int index_at(QPointF point) const;
    // The logical size of the whole page.
    QSize page_size() const { return {kCellWidth * columns, kCellHeight * rows}; }

    void load_icons();
    // The page at a logical size and scale; the image's pixel ratio is scale.
    QImage render(QSize size, double scale);

    // Shows the paths selected in their folders' file-manager windows.
    static void reveal(const QList<QString>& paths);
    // "1023 B", "1.00 KB" ... "5.00 TB"; larger sizes stay in TB. (The save dialog's free
    // velqa::format_file_size stops at MB.)
    static QString format_file_size(qint64 bytes);

    QList<QString> paths;
    int columns = 1;
    int rows = 1;
    int visible_count = 0;
    QList<QImage> icons; // one per visible card, at most 96 pixels wide; null when there is none
    QList<bool> is_dir;  // one per visible card
    bool icons_loaded = false;

  private:
    void paint_card(QPainter& painter, int index, const QImage& icon) const;
};

QImage file_icon(const QString& path);
QFont card_font(int pixel_size, bool bold);
// The text wrapped to width on at most two lines, the second elided at its end when more remains.
QList<QString> wrap_two_lines(const QString& text, const QFont& font, int width);

// Opens each path with its default program; 16 or more ask first.
void open_files_with_confirmation(const QList<QString>& paths, QWidget* parent);
void open_file(const QString& path);
void copy_files_to_clipboard(const QList<QString>& paths);
void copy_file_paths_to_clipboard(const QList<QString>& paths);

} // namespace velqa
