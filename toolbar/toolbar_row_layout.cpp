// The row's layout: which buttons show, which go under "more", and the dialog that changes it.
#include "toolbar/toolbar.h"

#include "toolbar/toolbar_layout_dialog.h"
#include "toolbar/toolbar_layouts.h"
#include "toolbar/toolbar_more.h"
#include "ui/kit/standard_dialog.h"
#include "ui/svg_icons.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QScreen>

namespace velqa {

void Toolbar::apply_layout()
{
    const QJsonArray layout = load_toolbar_layout(settings_manager(), *definition_);
    QStringList more_ids;
    QStringList shown;
    for (const QJsonValue& entry : layout) {
        const QString id = entry.toArray().at(0).toString();
        const QString mode = entry.toArray().at(1).toString();
        if (withheld_ids_.contains(id))
            continue;
        if (mode == kLayoutMore)
            more_ids.append(id);
        else if (mode == kLayoutShow)
            shown.append(id);
    }
    more_->set_more_menu_ids(more_ids);
    shown.append(QStringLiteral("more"));
    arrange_buttons(shown);
}

void Toolbar::withhold_buttons(const QStringList& ids)
{
    withheld_ids_ = ids;
    apply_layout();
}

QMap<QString, QIcon> Toolbar::layout_dialog_icons() const
{
    // The dialog shows each icon on a white tile in either theme: the icons keep their dark ink.
    // The "more" button is no row of the dialog and has no artwork of its own.
    QMap<QString, QIcon> icons;
    for (auto it = icon_paths_.constBegin(); it != icon_paths_.constEnd(); ++it)
        icons.insert(it.key(), load_svg_icon(resource_path(it.value()), 0, 0));
    return icons;
}

void Toolbar::customize_layout()
{
    more_->hide_more_popup();
    QWidget* host = host_widget();
    ToolbarLayoutDialog dialog(load_toolbar_layout(settings_manager(), *definition_), layout_dialog_icons(), host,
                               *definition_);
    QScreen* screen = QGuiApplication::screenAt(mapToGlobal(QPoint(0, 0)));
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    dialog.move((area.left() + area.right()) / 2 - (dialog.width() - 1) / 2,
                (area.top() + area.bottom()) / 2 - (dialog.height() - 1) / 2);
    if (exec_dialog(&dialog, host) != QDialog::Accepted)
        return;
    save_toolbar_layout(settings_manager(), dialog.layout_entries(), *definition_);
    apply_layout();
    request_reposition();
}

} // namespace velqa
