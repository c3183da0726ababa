#pragma once
// Keeps the selection's width-to-height ratio while it is resized: the ratio is taken when the
// lock goes on with a selection, and the selection item's resize hook derives the other side
// from the one the pointer moves. Nothing is stored: every editor starts unlocked. GUI thread.

#include <QRectF>

#include <optional>

namespace velqa {

class SelectionItem;

class LockRatioLogic {
  public:
    explicit LockRatioLogic(SelectionItem* item);

    // selection: the current selection when the lock goes on, empty when it goes off.
    void set_enabled(bool on, std::optional<QRectF> selection);
    void uninstall();

    bool enabled() const { return enabled_; }
    std::optional<double> ratio() const { return ratio_; }
    // The resize hook: the proposed rectangle with the ratio kept for the handle.
    QRectF constrain(const QRectF& proposed, int handle) const;

  private:
    void install_hook();

    SelectionItem* item_;
    bool enabled_ = false;
    std::optional<double> ratio_;
    bool installed_ = false;
};

} // namespace velqa
