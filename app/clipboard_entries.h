#pragma once
// The application's clipboard-history entries: monitoring on and off, the tray's recording
// switch, the history window that the "Clipboard" hotkey and tray row switch, and every item the
// history records, handed on to the open window, and a tray message for each copy it refuses.
// Owns the monitor and the window. GUI thread.

#include "clipboard/clipboard_item.h"
#include "clipboard/clipboard_manager.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace velqa {

namespace clipboard {
class ClipboardManager;
class ClipboardWindow;
} // namespace clipboard

class AppContext;
class CaptureTriggers;
class ClipboardMonitor;
class SettingsWindowWiring;

class ClipboardEntries : public QObject {
    Q_OBJECT

  public:
    // The window opens over the capture editor, and its settings button opens the settings window.
    ClipboardEntries(AppContext& app, CaptureTriggers& capture, SettingsWindowWiring& settings_window);
    ~ClipboardEntries() override;

    // The monitor, with no store open yet: every item it records is handed on from here on.
    void start_monitor();
    // True when that state holds afterwards.
    bool set_monitoring_enabled(bool enable);
    bool monitoring() const;
    // The tray's "Record Clipboard", which also saves the choice.
    void set_recording(bool on);
    // Shows the history window, or closes it when it is shown.
    void toggle_window();
    clipboard::ClipboardWindow* window() const;
    // After a language or dialog-scale change: a visible manage dialog is made anew and shown.
    void reshow_manage_dialog();
    // The history's store while monitoring has opened it; null otherwise.
    clipboard::ClipboardManager* open_store() const;
    // The end: the window closes, then the listener stops; each a step of its own, so that a
    // window that fails to close still leaves the listener stopped.
    void close_window();
    void stop_monitoring();
    // The process end: the window goes, then the monitor (which closes the store).
    void delete_window();
    void delete_monitor();

  signals:
    // Every item the history records, on the GUI thread.
    void item_received(const velqa::clipboard::ClipboardItem& item);
    // The tray's "Record Clipboard" switched.
    void recording_changed();
    // A copy the history did not keep, or what the store says of itself (a history it could not
    // open, copies it cannot save), said in the user's words for the tray.
    void copy_refused(const QString& text);

  private:
    void forward_item(const velqa::clipboard::ClipboardItem& item);
    void tell_refusal(const clipboard::CopyRefusal& refusal);

    AppContext& app_;
    CaptureTriggers& capture_;
    SettingsWindowWiring& settings_window_;
    std::unique_ptr<ClipboardMonitor> monitor_;
    QPointer<clipboard::ClipboardWindow> window_;
};

} // namespace velqa
