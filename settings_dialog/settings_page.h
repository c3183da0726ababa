#pragma once
// The part of a page whose state is more than one control's value (an edited list, a pair of
// controls that make one value): the page builds it with its controls and hands it to the dialog,
// which loads, snapshots, saves and resets it beside the bound settings. It takes part while its
// anchor, a control of its page, lives; a page reset resets it when that page is shown. GUI
// thread only.

#include "settings_dialog/setting_binding.h"

#include <QSet>
#include <QString>
#include <QVariantMap>

class QWidget;

namespace velqa {

class ToolSettingsManager;

class SettingsPage {
  public:
    virtual ~SettingsPage() = default;

    virtual const QWidget* anchor() const = 0;
    // The name the save order lists its apply under (save_order.h); empty for a part that writes
    // nothing, which no row needs to name.
    virtual QString save_name() const { return {}; }
    // Shows the stored state; every load of the dialog runs it.
    virtual void load(const ToolSettingsManager& store) = 0;
    // Adds its names and values, compared with the baseline the dialog keeps.
    virtual void snapshot(QVariantMap& values) const = 0;
    // Writes what it holds for the changed names among its own; returns those of them it refused
    // or found equal to the store, which the save then drops from what it reports.
    virtual QSet<QString> apply(ToolSettingsManager& store, const QSet<QString>& changed) = 0;
    // Shows the defaults; the save that follows writes what now differs.
    virtual void reset(const ToolSettingsManager& store) = 0;
    // The setting that one of its names stands for, as the log names what a save wrote; the
    // empty text for a name that is not its own or that is the setting's name already.
    virtual QString setting_of_name(const QString&) const { return {}; }
    // The control that shows one of its names, when it has one of its own; null otherwise (the
    // anchor then stands for the name).
    virtual const QWidget* control_of_name(const QString&) const { return nullptr; }
};

} // namespace velqa
