#pragma once
// What a scrolling capture takes from the input hub: the mouse bindings over the captured region
// (the toolbar, the preview card and any window that takes the click itself left out), refreshed
// once for each burst of window events, and in horizontal mode the Shift key, each press one
// notch to the right. No binding is taken while the session is busy or a modal dialog is open.
// GUI thread.

#include "longshot/scroll_mouse_bindings.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace velqa {

class InputHub;
class ScrollContext;
class ScrollPreviewCard;

class ScrollGlobalInput : public QObject {
    Q_OBJECT

  public:
    // Connects to the hub and watches the application's window events; the preview card's card
    // stays clickable.
    ScrollGlobalInput(ScrollContext& context, ScrollPreviewCard& preview);
    ~ScrollGlobalInput() override;

    void update_mouse_capture();
    void start_key_watch();
    void stop_key_watch();
    // The window events are no longer watched.
    void stop_watching_windows();
    // The mouse capture and the key watch end; the hub is let go.
    void disconnect_hub();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void connect_hub();
    QString action_binding(const QString& id) const;
    bool mouse_capture_wanted() const;
    std::vector<InputHubRect> mouse_capture_exclusions() const;
    void schedule_mouse_capture_refresh();
    void on_mouse_captured(const QString& id, const QStringList& modifiers, const QString& button, bool pressed, int x,
                           int y, qulonglong time);
    void on_key(const QString& watcher, int vk, bool pressed);

    ScrollContext& context_;
    ScrollPreviewCard& preview_;
    QPointer<InputHub> hub_;
    std::vector<QMetaObject::Connection> connections_;
    QString mouse_capture_id_;
    // The window under the region when the session began: the page itself, never left out.
    QPointer<QWidget> origin_window_;
    ScrollMouseBindings mouse_bindings_;
    bool refresh_queued_ = false;
    bool shift_down_ = false;
};

} // namespace velqa
