#pragma once
// The icon of a clipboard group, chosen in the group form of the manage dialog: a square preview
// of the icon beside the name field, and the picker card below it, a row of emoji-category
// buttons with a field for typing or pasting an emoji, over a scrolling grid of the chosen
// category's emoji. The field never holds more than one grapheme cluster. Large categories are
// filled in small timed batches so the dialog stays responsive. Sizes are dialog pixels,
// colours the kit theme's. GUI thread only.

#include "ui/kit/plain_label.h"

#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QPushButton;
class QScrollArea;

namespace velqa {
class LineEdit;
}

namespace velqa::clipboard {

// The icon shown when a group has none.
extern const QString kDefaultGroupIcon;

// The first grapheme cluster of the text; empty for empty text.
QString first_grapheme(const QString& text);

class IconPreview : public PlainLabel {
    Q_OBJECT

  public:
    explicit IconPreview(const QString& icon, QWidget* parent = nullptr);

    Q_INVOKABLE void _apply_theme();
};

class GroupIconPicker : public QFrame {
    Q_OBJECT

  public:
    // preview: the form's preview of the icon, updated as the field changes (may be null).
    GroupIconPicker(const QString& initial_icon, IconPreview* preview, QWidget* parent = nullptr);

    LineEdit* icon_field() const { return icon_field_; }
    IconPreview* preview() const { return preview_; }
    QScrollArea* grid_area() const { return grid_area_; }
    const QList<QPushButton*>& category_buttons() const { return category_buttons_; }
    int selected_category() const { return selected_category_; }
    // The emoji of the categories, by catalogue name, and the names in their order.
    const QStringList& category_names() const { return category_names_; }

    // Shows the category's emoji in a new grid; the old grid and its filling go away.
    void select_emoji_category(int index);
    // Keeps the field at its first grapheme and shows it (the folder when empty) in the preview.
    void on_icon_text_changed(const QString& text);
    // Puts a grid emoji into the field and the preview.
    void on_emoji_chosen(const QString& emoji);
    // Re-styles the category buttons for the current theme.
    void apply_theme();

  private:
    void style_category_button(QPushButton* button, bool selected) const;

    LineEdit* icon_field_ = nullptr;
    QPointer<IconPreview> preview_;
    QScrollArea* grid_area_ = nullptr;
    QList<QPushButton*> category_buttons_;
    QStringList category_names_;
    QHash<QString, QStringList> emoji_by_category_;
    int selected_category_ = 0;
};

} // namespace velqa::clipboard
