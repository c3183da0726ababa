// The integration of the Linux backends: each service is made on its first request.
#include "platform/integration.h"

#include "platform/accessibility.h"
#include "platform/animation_preference.h"
#include "platform/clipboard.h"
#include "platform/color_scheme.h"
#include "platform/composed_grab.h"
#include "platform/cursor_snapshot.h"
#include "platform/data_protection.h"
#include "platform/desktop_notices.h"
#include "platform/elevation.h"
#include "platform/file_shell.h"
#include "platform/foreground_windows.h"
#include "platform/global_hotkeys.h"
#include "platform/input_hooks.h"
#include "platform/screen_grabber.h"
#include "platform/window_system.h"

#include "platform/app_packages.h"
#include "platform/pointer_state.h"
#include "platform/scroll_input.h"
#include "platform/selection_copy.h"
#include "platform/shared_library.h"
#include "platform/speech.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <mutex>

namespace velqa::platform {
namespace {

bool gui_running()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

class LinuxIntegration final : public Integration {
  public:
    std::shared_ptr<WindowSystem> window_system() override
    {
        std::lock_guard lock(mutex_);
        // A backend made before the GUI application existed cannot reach the display: it is
        // made once more when the application is there (holders of the first keep it alive).
        const bool gui = gui_running();
        if (!windows_ || (gui && !windows_made_with_gui_ && !windows_->is_available())) {
            windows_ = make_window_system();
            windows_made_with_gui_ = gui;
        }
        return windows_;
    }
    std::shared_ptr<GlobalHotkeys> global_hotkeys() override { return made(hotkeys_, make_global_hotkeys); }
    std::shared_ptr<InputHooks> input_hooks() override { return made(hooks_, make_input_hooks); }
    std::shared_ptr<ScreenGrabber> screen_grabber() override { return made(screen_, make_screen_grabber); }
    std::shared_ptr<CursorSource> cursor_source() override { return made(cursor_, make_cursor_source); }
    std::shared_ptr<Accessibility> accessibility() override { return made(accessibility_, make_accessibility); }
    std::shared_ptr<AnimationPreference> animation_preference() override
    {
        return made(animation_, make_animation_preference);
    }
    std::shared_ptr<ColorScheme> color_scheme() override { return made(scheme_, make_color_scheme); }
    std::shared_ptr<Elevation> elevation() override { return made(elevation_, make_elevation); }
    std::shared_ptr<DataProtection> data_protection() override
    {
        return made(protection_, [] { return make_data_protection(); });
    }
    std::shared_ptr<ComposedGrabber> composed_grabber() override { return made(composed_, make_composed_grabber); }
    std::shared_ptr<FileShell> file_shell() override { return made(file_shell_, make_file_shell); }
    std::shared_ptr<DesktopNotices> desktop_notices() override { return made(desktop_notices_, make_desktop_notices); }

    std::shared_ptr<Clipboard> clipboard() override { return made(clipboard_, make_clipboard); }
    std::shared_ptr<AppPackages> app_packages() override { return made(packages_, make_app_packages); }
    std::shared_ptr<SharedLibraryLoader> shared_libraries() override
    {
        return made(libraries_, make_shared_library_loader);
    }
    std::shared_ptr<PointerStateSource> pointer_state() override { return made(pointer_, make_pointer_state_source); }
    std::shared_ptr<ScrollInput> scroll_input() override { return made(scroll_, make_scroll_input); }
    std::shared_ptr<Speech> speech() override { return made(speech_, make_speech); }
    std::shared_ptr<ForegroundWindows> foreground_windows() override
    {
        return made(foreground_, make_foreground_windows);
    }
    std::shared_ptr<SelectionCopy> selection_copy() override { return made(selection_copy_, make_selection_copy); }

  private:
    template <class Service, class Make> std::shared_ptr<Service> made(std::shared_ptr<Service>& slot, Make make)
    {
        std::lock_guard lock(mutex_);
        if (!slot)
            slot = make();
        return slot;
    }

    std::mutex mutex_;
    std::shared_ptr<WindowSystem> windows_;
    bool windows_made_with_gui_ = false;
    std::shared_ptr<GlobalHotkeys> hotkeys_;
    std::shared_ptr<InputHooks> hooks_;
    std::shared_ptr<ScreenGrabber> screen_;
    std::shared_ptr<CursorSource> cursor_;
    std::shared_ptr<Accessibility> accessibility_;
    std::shared_ptr<AnimationPreference> animation_;
    std::shared_ptr<ColorScheme> scheme_;
    std::shared_ptr<Elevation> elevation_;
    std::shared_ptr<DataProtection> protection_;
    std::shared_ptr<ComposedGrabber> composed_;
    std::shared_ptr<FileShell> file_shell_;
    std::shared_ptr<DesktopNotices> desktop_notices_;

    std::shared_ptr<Clipboard> clipboard_;
    std::shared_ptr<AppPackages> packages_;
    std::shared_ptr<SharedLibraryLoader> libraries_;
    std::shared_ptr<PointerStateSource> pointer_;
    std::shared_ptr<ScrollInput> scroll_;
    std::shared_ptr<Speech> speech_;
    std::shared_ptr<ForegroundWindows> foreground_;
    std::shared_ptr<SelectionCopy> selection_copy_;
};

} // namespace

std::unique_ptr<Integration> make_native_integration()
{
    return std::make_unique<LinuxIntegration>();
}

} // namespace velqa::platform
