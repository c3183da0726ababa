/*
 * Owns a set of service doubles and hands them out through the Integration interface as pointers
 * to their base types. The doubles are built together with this object, and a getter returns the
 * one its member holds, so what a test sets or reads there is what the calling code works with.
 * The members keep the concrete types, which is how a test reaches controls that the interfaces
 * lack. The scope member comes last and ties the installation to this object's lifetime.
 */
#pragma once
// An integration of doubles that installs itself as the process integration for its lifetime.
// Tests reach each double through its member.

#include "platform/fake/fake_accessibility.h"
#include "platform/fake/fake_animation_preference.h"
#include "platform/fake/fake_clipboard.h"
#include "platform/fake/fake_color_scheme.h"
#include "platform/fake/fake_composed_grab.h"
#include "platform/fake/fake_cursor_source.h"
#include "platform/fake/fake_data_protection.h"
#include "platform/fake/fake_desktop_notices.h"
#include "platform/fake/fake_elevation.h"
#include "platform/fake/fake_file_shell.h"
#include "platform/fake/fake_global_hotkeys.h"
#include "platform/fake/fake_input_hooks.h"
#include "platform/fake/fake_screen_grabber.h"
#include "platform/fake/fake_window_system.h"
#include "platform/integration.h"

#include "platform/fake/fake_app_packages.h"
#include "platform/fake/fake_foreground_windows.h"
#include "platform/fake/fake_pointer_state.h"
#include "platform/fake/fake_scroll_input.h"
#include "platform/fake/fake_selection_copy.h"
#include "platform/fake/fake_shared_library.h"
#include "platform/fake/fake_speech.h"

#include <memory>

namespace velqa::platform {

class FakeIntegration final : public Integration {
  public:
    FakeIntegration();
    ~FakeIntegration() override;

    // The getters return copies of the shared pointers, so a caller that keeps one keeps that
    // double alive even after this integration is destroyed.
    std::shared_ptr<WindowSystem> window_system() override { return windows; }
    std::shared_ptr<GlobalHotkeys> global_hotkeys() override { return hotkeys; }
    std::shared_ptr<InputHooks> input_hooks() override { return hooks; }
    std::shared_ptr<ScreenGrabber> screen_grabber() override { return screen; }
    std::shared_ptr<CursorSource> cursor_source() override { return cursor; }
    std::shared_ptr<Accessibility> accessibility() override { return accessibility_service; }
    std::shared_ptr<AnimationPreference> animation_preference() override { return animation; }
    std::shared_ptr<ColorScheme> color_scheme() override { return scheme; }
    std::shared_ptr<Elevation> elevation() override { return elevation_service; }
    std::shared_ptr<DataProtection> data_protection() override { return protection; }
    std::shared_ptr<ComposedGrabber> composed_grabber() override { return composed; }
    std::shared_ptr<FileShell> file_shell() override { return files; }
    std::shared_ptr<DesktopNotices> desktop_notices() override { return notices; }

    std::shared_ptr<AppPackages> app_packages() override { return packages; }
    std::shared_ptr<SharedLibraryLoader> shared_libraries() override { return libraries; }
    std::shared_ptr<PointerStateSource> pointer_state() override { return pointer; }
    std::shared_ptr<ScrollInput> scroll_input() override { return scroll; }
    std::shared_ptr<Speech> speech() override { return speech_service; }
    std::shared_ptr<ForegroundWindows> foreground_windows() override { return foreground; }
    std::shared_ptr<SelectionCopy> selection_copy() override { return selection_copy_service; }

    std::shared_ptr<FakeWindowSystem> windows = std::make_shared<FakeWindowSystem>();
    std::shared_ptr<FakeGlobalHotkeys> hotkeys = std::make_shared<FakeGlobalHotkeys>();
    // Must stay above hooks: members are initialised in declaration order, and hooks is built from
    // this pointer. A test feeds input through it, for example
    // FakeInputHooks::feed_key(*hook_state, 65, true).
    std::shared_ptr<FakeInputHooks::Shared> hook_state = std::make_shared<FakeInputHooks::Shared>();
    // Holds its own pointer to the state, so assigning another one to hook_state later would not
    // redirect it. FakeInputHooks does not clear the quit flag, so after quit() another run()
    // returns at once.
    std::shared_ptr<FakeInputHooks> hooks = std::make_shared<FakeInputHooks>(hook_state);
    // Has no picture at first, so virtual_desktop() is empty until a test calls set_desktop().
    // Regions opened from it hold a plain reference and do not keep it alive.
    std::shared_ptr<FakeScreenGrabber> screen = std::make_shared<FakeScreenGrabber>();
    std::shared_ptr<FakeCursorSource> cursor = std::make_shared<FakeCursorSource>();
    std::shared_ptr<FakeAccessibility> accessibility_service = std::make_shared<FakeAccessibility>();
    std::shared_ptr<FakeAnimationPreference> animation = std::make_shared<FakeAnimationPreference>();
    // A QObject owned by a shared pointer: giving it a parent as well would lead to a second
    // delete.
    std::shared_ptr<FakeColorScheme> scheme = std::make_shared<FakeColorScheme>();
    std::shared_ptr<FakeElevation> elevation_service = std::make_shared<FakeElevation>();
    std::shared_ptr<FakeDataProtection> protection = std::make_shared<FakeDataProtection>();
    std::shared_ptr<FakeComposedGrabber> composed = std::make_shared<FakeComposedGrabber>();
    std::shared_ptr<FakeFileShell> files = std::make_shared<FakeFileShell>();
    std::shared_ptr<FakeDesktopNotices> notices = std::make_shared<FakeDesktopNotices>();

    // Apart from hooks, the doubles are default-constructed and take nothing from each other, so
    // their order among themselves is free.
    std::shared_ptr<Clipboard> clipboard() override { return clipboard_service; }
    std::shared_ptr<FakeClipboard> clipboard_service = std::make_shared<FakeClipboard>();
    std::shared_ptr<FakeAppPackages> packages = std::make_shared<FakeAppPackages>();
    std::shared_ptr<FakeSharedLibraryLoader> libraries = std::make_shared<FakeSharedLibraryLoader>();
    std::shared_ptr<FakePointerState> pointer = std::make_shared<FakePointerState>();
    std::shared_ptr<FakeScrollInput> scroll = std::make_shared<FakeScrollInput>();
    std::shared_ptr<FakeSpeech> speech_service = std::make_shared<FakeSpeech>();
    std::shared_ptr<FakeForegroundWindows> foreground = std::make_shared<FakeForegroundWindows>();
    std::shared_ptr<FakeSelectionCopy> selection_copy_service = std::make_shared<FakeSelectionCopy>();

  private:
    // Declared last so that it is constructed once all the doubles exist and destroyed before any
    // of them is released. A new double belongs above this line; below it, the integration would
    // be installed while that member was still unset.
    IntegrationScope scope_{*this};
};

} // namespace velqa::platform
