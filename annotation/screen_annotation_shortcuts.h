#pragma once
// The in-app keys of screen annotation while it draws, written once as the rows of its command
// table: Escape back to the pointer, undo, redo, delete, and the keys of the tools the layer
// draws with; and what its toolbar's action buttons run, each the row its key runs. A text being typed into keeps every
// key but Escape. Their keys are the editor's as well, so the In-App Shortcuts page shows them with the editor's rows.
// GUI thread.

#include "input/command.h"
#include "input/shortcut_handler.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <span>

namespace velqa {

class ScreenAnnotation;

// What the keys decide on, taken when the press comes.
struct ScreenAnnotationKeyState {
    // A key held down repeats.
    bool repeat = false;
};

// Every press while the layer draws, and what runs while a text is typed into.
namespace screen_annotation_key_scope {
constexpr unsigned drawing = 1;
constexpr unsigned typing = 2;
} // namespace screen_annotation_key_scope

using ScreenAnnotationCommand = Command<ScreenAnnotation, ScreenAnnotationKeyState, ScreenAnnotationKeyState>;

// The rows in the order the handler tries them.
std::span<const ScreenAnnotationCommand> screen_annotation_commands();
// Runs the row that answers a button of the annotation toolbar, the one its key runs; false when
// no row answers it.
bool run_screen_annotation_button(ScreenAnnotation& annotation, QStringView button);
// What that button shows of its row; none when no row answers it.
std::optional<CommandButtonFace> screen_annotation_button_face(QStringView button, const InAppShortcutReader& read);
// What the rows get wrong against the annotation toolbar, a line each naming the button (see
// command_button_faults); none when they agree.
QStringList screen_annotation_button_faults();

class ScreenAnnotationShortcutHandler : public ShortcutHandler {
  public:
    explicit ScreenAnnotationShortcutHandler(ScreenAnnotation* annotation);

    bool owns_widget(QWidget* window) override;
    bool is_active() override;
    bool handle_key(QInputEvent* event) override;
    bool handle_mouse(QInputEvent* event) override { return handle_key(event); }
    QString name() override { return QStringLiteral("ScreenAnnotation"); }

  private:
    ScreenAnnotation* annotation_;
    CommandBindings bindings_;
};

} // namespace velqa
