#pragma once
// The process-wide holder of the clipboard window's current colour theme. It starts from the
// theme named in "clipboard/theme" (light when that names no built-in theme, without rewriting
// the stored text), stores every choice and announces it; it also carries the change signals of
// the window's font size and opacity, which the code that writes those settings emits. This
// theme is independent of the interface's light or dark mode. GUI thread.

#include "clipboard/theme/clipboard_theme.h"

#include <QMetaType>
#include <QObject>

namespace velqa::clipboard {

class ThemeManager : public QObject {
    Q_OBJECT

  public:
    // Created on the first call and kept until the process ends.
    static ThemeManager* instance();
    ThemeManager();

    const Theme& theme() const { return theme_; }
    // False, changing nothing, when id names no built-in theme (exact comparison). Choosing the
    // current theme again stores it and signals again.
    bool set_theme(const QString& id);

  signals:
    void theme_changed(const velqa::clipboard::Theme& theme);
    void font_size_changed(int size);
    void opacity_changed(int opacity);

  private:
    Theme theme_;
};

} // namespace velqa::clipboard

Q_DECLARE_METATYPE(velqa::clipboard::Theme)
