#pragma once
// The folder chips under the save dialog's folder field: one chip per path tag (click: choose
// its folder; hover or context menu: rename or delete), the chip of the current folder outlined,
// and a "+" that tags the current folder under a name the user gives. Every change is stored at
// once and the chips are built again.
// GUI thread only.

#include "save/path_tags.h"

#include <QDialog>
#include <QFrame>
#include <QWidget>

#include <optional>
#include <vector>

class QHBoxLayout;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace velqa {

class ToolSettingsManager;

class PathTagChip : public QFrame {
    Q_OBJECT
  public:
    PathTagChip(const PathTag& tag, QWidget* parent = nullptr);
    ~PathTagChip() override;

    const PathTag& tag() const { return tag_; }
    QToolButton* edit_button() const { return edit_; }
    QToolButton* delete_button() const { return delete_; }

  signals:
    void clicked();
    void edit_requested();
    void delete_requested();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    PathTag tag_;
    QToolButton* edit_ = nullptr;
    QToolButton* delete_ = nullptr;
};

class PathTagBar : public QWidget {
    Q_OBJECT
  public:
    PathTagBar(ToolSettingsManager* settings, int wrap_width, QWidget* parent = nullptr);
    ~PathTagBar() override;

    void set_current_path(const QString& path);

    const std::vector<PathTag>& tags() const { return tags_; }
    const std::vector<PathTagChip*>& chips() const { return chips_; }
    QToolButton* add_button() const { return add_; }
    // The rows as laid out: the widgets of each row, in order.
    std::vector<std::vector<QWidget*>> rows() const;

  signals:
    void path_chosen(const QString& path);

  private:
    enum class StoreResult { Stored, Done, AskAgain };

    void add_tag_for_path(const QString& path);
    StoreResult try_store_tag(const QString& name, const QString& path);
    std::optional<QString> ask_tag_name(const QString& initial);
    bool confirm_choice(const QString& title, const QString& text);
    void edit_tag(int index);
    void remove_tag(int index);
    int find_tag_by_name(const QString& name) const;
    void save_tags();
    void rebuild();
    void clear_rows();
    void place(QWidget* widget, int slot_width, QHBoxLayout*& row, int& row_width);

    ToolSettingsManager* settings_;
    std::vector<PathTag> tags_;
    std::vector<PathTagChip*> chips_;
    QString current_path_;
    int wrap_width_;
    QToolButton* add_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
};

} // namespace velqa
