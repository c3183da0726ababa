#pragma once
// Where a result window opens: the screen (that of the capture, the primary one, the cursor's,
// or where the window last was) and the top-left point on it (centred, beside the capture, near
// the cursor or at the last centre). Pure functions of their inputs. Also the placement of a
// menu's sub-menus on the side of their parent that covers the fewest ancestor menus.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QWidget;

namespace velqa {

struct ResultScreen {
    QRect geometry;
    QRect available; // without task bars
};

struct ResultPlacementInput {
    QString mode; // "region_screen", "primary_screen", "beside_region", "near_cursor", "last_position"
    std::optional<QRect> region;
    std::optional<QPoint> cursor;
    std::optional<QPoint> last_center;
};

ResultScreen choose_result_screen(const ResultPlacementInput& input, const QList<ResultScreen>& screens,
                                  const ResultScreen& primary);
QPoint place_result_window(const ResultPlacementInput& input, QSize size, const ResultScreen& screen);

// On every nested sub-menu of the widget (normally a QMenu).
void install_submenu_positioners(QWidget* menu);

} // namespace velqa
