#pragma once
// The panel that hangs under the settings search field over the dialog's content: the ranked
// result list, or "No matching settings" when nothing matches. A child of the dialog, not a
// window of its own, so no window manager places it or moves focus to it. GUI thread only.

#include <QWidget>

class QLabel;
class QListWidget;
class QVBoxLayout;

namespace velqa {

// Without Q_OBJECT: it adds nothing to the meta-object system.
class SettingsSearchPopup : public QWidget {
  public:
    explicit SettingsSearchPopup(QWidget* window);

    void apply_theme();
    // The height that shows every row, or the empty state, with the popup's margins.
    int content_height(int popup_width) const;

    QVBoxLayout* layout_ = nullptr;
    QListWidget* list = nullptr;
    QWidget* empty_area = nullptr;
    QLabel* empty_label = nullptr;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velqa
