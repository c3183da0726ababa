#pragma once
// The "more" part of a toolbar: the popup that holds the buttons the layout puts under "more",
// opened by a click on or the pointer over the row's "more" handle and closed a moment after the
// pointer left both, with the "Adjust" button that opens the layout dialog. GUI thread.

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>

class QAbstractButton;
class QTimer;

namespace velqa {

class ToolbarContext;
class ToolbarMorePopup;

class ToolbarMoreMenu : public QObject {
    Q_OBJECT

  public:
    // handle: the row's "more" button; the popup is made on first use.
    ToolbarMoreMenu(ToolbarContext& context, QAbstractButton* handle, QObject* parent);

    // The ids the layout puts under "more", in their order.
    void set_more_menu_ids(const QStringList& ids) { more_menu_ids_ = ids; }
    const QStringList& more_menu_ids() const { return more_menu_ids_; }
    ToolbarMorePopup* more_popup() const;

    void show_more_popup();
    void hide_more_popup();
    void on_more_hover_changed(bool inside);
    // The popup placed again where it is shown, restyled, retranslated.
    void reposition();
    void apply_style();
    void retranslate();

    // The entries in rows of five cells over the "Adjust" button.
    static void layout_more_popup(ToolbarMorePopup* popup, const QList<QAbstractButton*>& entries, QSize cell);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ensure_more_popup();

    ToolbarContext& context_;
    QAbstractButton* handle_;
    QStringList more_menu_ids_;
    QPointer<ToolbarMorePopup> more_popup_;
    QTimer* more_popup_timer_ = nullptr;
};

} // namespace velqa
