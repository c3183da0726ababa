#pragma once
// Bringing a chosen settings search result into view: undoing what hides it (a sub-page that is
// not shown, a collapsed section) through the pages' tags, and pointing it out with a short
// highlight laid over it that stands for 1.1 s, fades, and removes itself. GUI thread only.

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace velqa {

// From the target up to, not including, stop: expands explicitly hidden tagged widgets and
// switches sub-page containers to the sub-page that holds the target, innermost first.
void reveal_search_target(QWidget* target, QWidget* stop);

// The highlight over one setting: a sibling of the target drawn above it, transparent to the
// mouse, following the target's moves and resizes. Deletes itself when it has faded out or the
// target goes away. Without Q_OBJECT: it adds nothing to the meta-object system.
class RowFlash : public QWidget {
  public:
    explicit RowFlash(QWidget* target);

    void update_geometry();

    QPointer<QWidget> target;
    double opacity = 1.0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QVariantAnimation* animation_ = nullptr;
};

// A new flash over the target, shown; null for a null target or one without a parent.
RowFlash* flash_search_target(QWidget* target);

// How long the highlight stands at full strength before it fades.
inline constexpr int kFlashHoldMs = 1100;
inline constexpr int kFlashFadeMs = 250;

} // namespace velqa
