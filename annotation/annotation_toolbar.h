#pragma once
// The floating toolbar of screen annotation: the shared toolbar with the annotation tools plus
// pointer (click-through), white board, pointer highlight, clear, hide/show and exit. It never
// takes the keyboard focus, places itself on the screen under the mouse, remembers where it
// was, and keeps itself and its panels out of captures when the setting asks for it. The
// checked state of its own buttons follows the controller, never the clicks. GUI thread.

#include "toolbar/toolbar.h"

namespace velqa {

class ScreenAnnotation;

class AnnotationToolbar : public Toolbar {
    Q_OBJECT

  public:
    // annotation: null for the stand-alone instance of the layout settings.
    explicit AnnotationToolbar(ScreenAnnotation* annotation);
    ~AnnotationToolbar() override;

    void set_mode_buttons(bool pointer, bool hidden);
    void set_toggle_buttons(bool board, bool highlight);
    // The secondary windows that exist: the tool panels, then the "more" popup.
    QList<QWidget*> owned_windows() const;

    void place_initially();
    void place_default();
    void keep_on_screen();
    void save_position();
    void apply_capture_exclusion();
    void close_and_delete();
    bool fixed_position() const { return user_moved(); }

    // The layout dialog of this toolbar, for the settings page.
    static void customize_standalone();

    QWidget* host_widget() const override;
    void request_reposition() override;
    void reset_position() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void add_own_buttons();
    void set_checked(const QString& id, bool checked);

    ScreenAnnotation* annotation_;
};

// "x,y" as saved; empty unless both parts are whole numbers.
std::optional<QPoint> parse_toolbar_pos(const QString& text);
// The top-left that keeps a widget of size inside area (the lower bound wins when it is larger).
QPoint clamp_into(QPoint pos, QSize size, const QRect& area);

} // namespace velqa
