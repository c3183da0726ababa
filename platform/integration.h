#pragma once
// The one owner of the platform services of a process, in the shape of Qt's own platform
// integration: every window, engine wrapper and manager asks it for the service it needs
// instead of making and caching a backend of its own, and one capabilities query answers what
// this system can do. velqa::run builds the native one once and MainApp keeps it installed for
// the life of the application; tests install platform::FakeIntegration.
//
// Services are made on first request and live as long as the integration (callers that keep a
// service, such as a worker thread, hold its shared pointer). Any thread may ask for a service
// but the colour scheme, which belongs to the GUI thread.

#include <memory>

namespace velqa::platform {

class Accessibility;
class AnimationPreference;
class Clipboard;
class ColorScheme;
class ComposedGrabber;
class CursorSource;
class DataProtection;
class DesktopNotices;
class Elevation;
class FileShell;
class ForegroundWindows;
class GlobalHotkeys;
class InputHooks;
class ScreenGrabber;
class WindowSystem;

// The system's packages, libraries and injected input.
class AppPackages;
class PointerStateSource;
class ScrollInput;
class SharedLibraryLoader;
class Speech;
class SelectionCopy;

struct Capabilities {
    bool window_system = false;  // a window system this process can talk to
    bool global_hotkeys = false; // the system's hotkey service answers
    // The low-level input hook can take a chord away from a program that registered it first.
    bool hook_can_take_over = false;
    // The build number of the running Windows; 0 on any other system.
    unsigned windows_build_number = 0;

    // Translucent windows show the desktop through them (a compositing manager runs).
    bool translucent_windows = false;
};

class Integration {
  public:
    virtual ~Integration() = default;

    virtual std::shared_ptr<WindowSystem> window_system() = 0;
    virtual std::shared_ptr<GlobalHotkeys> global_hotkeys() = 0;
    virtual std::shared_ptr<InputHooks> input_hooks() = 0;
    virtual std::shared_ptr<ScreenGrabber> screen_grabber() = 0;
    virtual std::shared_ptr<CursorSource> cursor_source() = 0;
    virtual std::shared_ptr<Accessibility> accessibility() = 0;
    virtual std::shared_ptr<AnimationPreference> animation_preference() = 0;
    virtual std::shared_ptr<ColorScheme> color_scheme() = 0; // GUI thread
    virtual std::shared_ptr<Elevation> elevation() = 0;
    virtual std::shared_ptr<DataProtection> data_protection() = 0;
    virtual std::shared_ptr<ComposedGrabber> composed_grabber() = 0;
    virtual std::shared_ptr<FileShell> file_shell() = 0;
    // Notices the desktop shows for a process that ends with its job.
    virtual std::shared_ptr<DesktopNotices> desktop_notices() = 0;

    // The system clipboard: its watches, its owner and the clipboard manager question.
    virtual std::shared_ptr<Clipboard> clipboard() = 0;
    // The system's packages, libraries and injected input.
    virtual std::shared_ptr<AppPackages> app_packages() = 0;
    virtual std::shared_ptr<SharedLibraryLoader> shared_libraries() = 0;
    virtual std::shared_ptr<PointerStateSource> pointer_state() = 0;
    virtual std::shared_ptr<ScrollInput> scroll_input() = 0;
    // Read-aloud: the speech engine's back-ends.
    virtual std::shared_ptr<Speech> speech() = 0;
    // The other programs' windows a paste is handed to.
    virtual std::shared_ptr<ForegroundWindows> foreground_windows() = 0;
    // Copying the selection of the application in front (selected-text translation).
    virtual std::shared_ptr<SelectionCopy> selection_copy() = 0;

    // Read from the window system and the hotkey service; an integration may answer more.
    // Services not named here answer for themselves (ScrollInput::is_available, ...).
    virtual Capabilities capabilities();
};

// The integration of this system's backends.
std::unique_ptr<Integration> make_native_integration();

// The integration of this process: the one installed last, otherwise a native one made on
// first use (a test or benchmark that installs none) and kept to the end of the process.
Integration& integration();

// Installs an integration for the scope's lifetime; the previous one returns after it. The
// integration must outlive the scope. GUI thread, not while another thread asks for services.
class IntegrationScope {
  public:
    explicit IntegrationScope(Integration& integration);
    ~IntegrationScope();
    IntegrationScope(const IntegrationScope&) = delete;
    IntegrationScope& operator=(const IntegrationScope&) = delete;

  private:
    Integration* previous_;
};

} // namespace velqa::platform
