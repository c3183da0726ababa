#pragma once
// The manage dialog's detail column: the title and note over the form shown now, the scrolled
// content the forms and the Import/Export page build into, and the footer with the item's created
// time and the Pin to Screen, Delete and Save buttons. The column keeps its widgets for the
// dialog's life; the content's widgets go with each new form. GUI thread only.

#include <QString>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace velqa {
class PushButton;
class PrimaryPushButton;
} // namespace velqa

namespace velqa::clipboard {

// Every widget under root takes the theme now current: a kit widget restyles itself, the others
// are painted again.
void refresh_themed_widgets(QWidget& root);

class ManageDetailPane {
  public:
    // Its widgets take the theme of `window`, the dialog.
    explicit ManageDetailPane(QWidget& window);

    // The column, a child of panel.
    QWidget* build(QWidget* panel);
    // The content's widgets go and the created time is hidden; the forms forgot theirs first.
    void clear();
    // The Save button with its text, or none; Delete when show_delete; Pin to Screen hidden.
    void set_footer_buttons(const std::optional<QString>& save_text, bool show_delete);
    // The widgets a form added take the dialog scale and theme and are shown.
    void finish();

    QLabel* title_label() const { return title_label_; }
    QLabel* note_label() const { return note_label_; }
    QLabel* created_time_label() const { return created_time_label_; }
    // The widget the forms build into, and its layout.
    QWidget* content() const { return content_; }
    QVBoxLayout* layout() const { return layout_; }
    QPushButton* pin_button() const;
    QPushButton* delete_button() const;
    QPushButton* save_button() const;
    // Counts the forms the column has shown: one more with each clear.
    int form_generation() const { return form_generation_; }

  private:
    void build_footer(QVBoxLayout* column_layout);

    QWidget& window_;
    QWidget* column_ = nullptr;
    QLabel* title_label_ = nullptr;
    QLabel* note_label_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QLabel* created_time_label_ = nullptr;
    PushButton* pin_button_ = nullptr;
    PushButton* delete_button_ = nullptr;
    PrimaryPushButton* save_button_ = nullptr;
    int form_generation_ = 0;
};

} // namespace velqa::clipboard
