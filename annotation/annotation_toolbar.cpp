/*
 * Extends the shared toolbar with the buttons of screen annotation and decides where the window
 * stands. The constructor adds the buttons first and applies the layout afterwards; a click runs
 * the row of the button's id, and the check marks are set from outside through set_mode_buttons
 * and set_toggle_buttons. place_initially picks the starting position from the settings, and
 * keep_on_screen corrects it later. The popups are windows of their own, so capture exclusion and
 * closing cover owned_windows() as well as the toolbar.
 */
#include "annotation/annotation_toolbar.h"

#include "toolbar/toolbar_more.h"

#include "annotation/annotation_view.h"
#include "annotation/screen_annotation.h"
#include "core/logger.h"
#include "core/window_helpers.h"
#include "settings/tool_settings_manager.h"
#include "toolbar/toolbar_handles.h"
#include "toolbar/toolbar_layouts.h"
#include "ui/ui_scale_manager.h"

#include <QAbstractButton>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace velqa {

namespace {

const char* const kTag = "Annotation";
constexpr int kScreenMargin = 24;

// The id names the button in the toolbar and is also what run_button receives on a click. The icon
// path is read as UTF-8, since the file names are not ASCII.
struct OwnButton {
    const char* id;
    const char* icon;
    CommandText tooltip;
    double width;
    bool checkable;
};

// The toolbar's own buttons in the order they are added; the layout places them.
const OwnButton kOwnButtons[] = {
    {"annotation_pointer", "svg/穿透.svg",
     VELQA_COMMAND_TEXT("Toolbar", "Pass through: the mouse works the windows below (Esc)"), 38, true},
    {"annotation_board", "svg/白板.svg", VELQA_COMMAND_TEXT("Toolbar", "Toggle whiteboard"), 38, true},
    {"annotation_cursor", "svg/光标高亮.svg", VELQA_COMMAND_TEXT("Toolbar", "Highlight cursor and clicks"), 38, true},
    {"annotation_clear", "svg/清空.svg", VELQA_COMMAND_TEXT("Toolbar", "Clear all drawings"), 38, false},
    {"annotation_hide", "svg/隐藏标注.svg", VELQA_COMMAND_TEXT("Toolbar", "Hide / show drawings"), 38, true},
    {"annotation_exit", "svg/结束截图.svg", VELQA_COMMAND_TEXT("Toolbar", "Exit screen annotation"), 42, false},
};

// screenAt() gives null for a point on no screen, such as a gap between monitors of different
// heights; the primary screen then stands in.
QScreen* screen_under_mouse()
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

std::optional<int> parse_int(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

// Empty parts are kept, so "5,,6" splits into three and is refused instead of passing as two
// numbers. " 12, -7" gives (12, -7): the spaces are trimmed, and negative values occur on monitors
// left of or above the primary one.
std::optional<QPoint> parse_toolbar_pos(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() != 2)
        return std::nullopt;
    const std::optional<int> x = parse_int(parts[0].trimmed());
    const std::optional<int> y = parse_int(parts[1].trimmed());
    if (!x || !y)
        return std::nullopt;
    return QPoint(*x, *y);
}

// QRect's right() and bottom() name the last pixel inside, hence the + 1. With an area from 0 to
// 1919 and a width of 300, x = 1800 becomes 1919 - 300 + 1 = 1620, and the widget's last column is
// 1919.
QPoint clamp_into(QPoint pos, QSize size, const QRect& area)
{
    const int x = std::max(area.left(), std::min(pos.x(), area.right() - size.width() + 1));
    const int y = std::max(area.top(), std::min(pos.y(), area.bottom() - size.height() + 1));
    return {x, y};
}

AnnotationToolbar::AnnotationToolbar(ScreenAnnotation* annotation)
    : Toolbar(nullptr, &annotation_toolbar_definition()), annotation_(annotation)
{
    // Its own texts name a key as "Esc": the keys it adds read the same way.
    set_key_spelling(KeySpelling::words);
    add_own_buttons();
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    setWindowTitle(QStringLiteral("velqa annotation toolbar"));
    apply_layout();
}

AnnotationToolbar::~AnnotationToolbar() = default;

void AnnotationToolbar::add_own_buttons()
{
    for (const OwnButton& spec : kOwnButtons) {
        const QString id = QString::fromLatin1(spec.id);
        // The id is captured by value because the handler outlives this loop. Inverting the check
        // state in it undoes the flip the click has just made.
        add_button(
            id, QString::fromUtf8(spec.icon), spec.tooltip, spec.width,
            [this, id] {
                // The controller drives the check marks: a click only runs its row.
                if (QAbstractButton* b = button(id); b->isCheckable())
                    b->setChecked(!b->isChecked());
                run_button(id);
            },
            spec.checkable);
    }
    on_scale_changed(); // sizes and icons of the new buttons
}

void AnnotationToolbar::set_checked(const QString& id, bool checked)
{
    if (QAbstractButton* b = button(id))
        b->setChecked(checked);
}

void AnnotationToolbar::set_mode_buttons(bool pointer, bool hidden)
{
    set_checked(QStringLiteral("annotation_pointer"), pointer);
    set_checked(QStringLiteral("annotation_hide"), hidden);
}

void AnnotationToolbar::set_toggle_buttons(bool board, bool highlight)
{
    set_checked(QStringLiteral("annotation_board"), board);
    set_checked(QStringLiteral("annotation_cursor"), highlight);
}

QList<QWidget*> AnnotationToolbar::owned_windows() const
{
    QList<QWidget*> windows = panels().popups();
    // The call is qualified because the new variable more already hides the function of that name
    // within its own initializer.
    if (QWidget* more = Toolbar::more().more_popup())
        windows.append(more);
    return windows;
}

// "top" and a usable "last" mark the toolbar as moved by the user, which fixed_position() reports.
// Other values, and "last" without a readable position, end in place_default(), which clears the
// mark.
void AnnotationToolbar::place_initially()
{
    ToolSettingsManager* settings = ToolSettingsManager::instance();
    const std::optional<QPoint> saved = parse_toolbar_pos(settings->screen_annotation_toolbar_pos());
    const QString position = settings->screen_annotation_toolbar_position();
    if (position == QLatin1String("top")) {
        set_user_moved(true);
        const QRect area = screen_under_mouse()->availableGeometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + ui_px(kScreenMargin));
        return;
    }
    if (position == QLatin1String("last") && saved) {
        set_user_moved(true);
        move(*saved);
        // The saved point may lie on a monitor that is gone; keep_on_screen() then falls back to
        // place_default(), and the mark set above is cleared again.
        keep_on_screen();
        return;
    }
    place_default();
}

void AnnotationToolbar::place_default()
{
    set_user_moved(false);
    const QRect area = screen_under_mouse()->availableGeometry();
    // bottom() is the last row inside the area, so 1 is added back. For an area ending at row
    // 1039, a height of 50 and a scaled margin of 24, y is 1039 - 50 + 1 - 24 = 966.
    move(area.left() + (area.width() - width()) / 2, area.bottom() - height() + 1 - ui_px(kScreenMargin));
}

void AnnotationToolbar::keep_on_screen()
{
    // The centre of the frame decides which screen counts, so a toolbar straddling two monitors is
    // pulled wholly onto the one holding its centre.
    const QScreen* screen = QGuiApplication::screenAt(frameGeometry().center());
    if (screen == nullptr) {
        place_default();
        return;
    }
    const QPoint target = clamp_into(pos(), size(), screen->availableGeometry());
    if (target != pos())
        move(target);
}

// Writes the form parse_toolbar_pos() reads back: a toolbar at (-300, 40) is stored as "-300,40".
void AnnotationToolbar::save_position()
{
    ToolSettingsManager::instance()->set_value(QStringLiteral("screen_annotation_toolbar_pos"),
                                               QStringLiteral("%1,%2").arg(x()).arg(y()));
}

// Runs at each show, so a changed setting is picked up the next time the toolbar appears, and
// false lifts an earlier exclusion. A failure is logged and the window stays usable.
void AnnotationToolbar::apply_capture_exclusion()
{
    const bool exclude = ToolSettingsManager::instance()->screen_annotation_hide_toolbar_in_captures();
    QList<QWidget*> windows{this};
    windows.append(owned_windows());
    for (QWidget* window : windows) {
        // Qt normally shows tooltips only in active windows, and a toolbar that refuses the focus
        // does not become active by being used.
        window->setAttribute(Qt::WA_AlwaysShowToolTips);
        if (!set_window_excluded_from_capture(window->winId(), exclude))
            log_debug({"屏幕标注工具栏未能排除出截图: {error_code}", {{"error_code", last_error()}}}, kTag);
    }
}

// deleteLater() leaves the destruction to the event loop, so a handler of one of the toolbar's own
// buttons can still return into a living object.
void AnnotationToolbar::close_and_delete()
{
    for (QWidget* window : owned_windows()) {
        set_window_excluded_from_capture(window->winId(), false);
        window->close();
        window->deleteLater();
    }
    set_window_excluded_from_capture(winId(), false);
    close();
    deleteLater();
}

void AnnotationToolbar::customize_standalone()
{
    AnnotationToolbar toolbar(nullptr);
    toolbar.customize_layout();
    // The list comes from the toolbar itself, so its secondary windows are deleted while it still
    // exists.
    for (QWidget* window : toolbar.owned_windows())
        delete window;
}

QWidget* AnnotationToolbar::host_widget() const
{
    return annotation_ != nullptr ? annotation_->view() : nullptr;
}

void AnnotationToolbar::request_reposition()
{
    if (isVisible())
        keep_on_screen();
}

void AnnotationToolbar::reset_position()
{
    place_default();
}

void AnnotationToolbar::showEvent(QShowEvent* event)
{
    Toolbar::showEvent(event);
    apply_capture_exclusion();
}

} // namespace velqa
