// The history window's wiring of its rows to the controller, their number of lines, the word an
// empty list shows, and where the window goes when shown.
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/clipboard_item_delegate.h"
#include "clipboard/history/clipboard_window.h"
#include "clipboard/history/history_list_rows.h"
#include "clipboard/history/history_search_row.h"
#include "clipboard/history/window_placement.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/plain_label.h"

#include <QCursor>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>

#include <algorithm>

namespace velqa::clipboard {

void ClipboardWindow::connect_controller()
{
    connect(&controller_->edits(), &HistoryEdits::reload_required, this, [this] { controller_->pages().reload(); });
    connect(&controller_->pages(), &HistoryPages::load_completed, this, [this] {
        if (search_)
            search_->update_filter_type_button();
    });
}

void ClipboardWindow::make_empty_word()
{
    empty_word_ = new PlainLabel(velqa::tr("No items", "ClipboardWindow"), list_->viewport());
    empty_word_->setObjectName(QStringLiteral("emptyListWord"));
    empty_word_->setAlignment(Qt::AlignCenter);
    // Clicks on an empty list still reach it (its menu, a drop).
    empty_word_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Bound to the word: the list's model still reports its rows going while the window is torn
    // down, after the word is gone.
    const QAbstractItemModel* model = list_->model();
    const auto update = [this] { update_empty_word(); };
    connect(model, &QAbstractItemModel::rowsInserted, empty_word_, update);
    connect(model, &QAbstractItemModel::rowsRemoved, empty_word_, update);
    connect(model, &QAbstractItemModel::modelReset, empty_word_, update);
    update_empty_word();
}

void ClipboardWindow::update_empty_word()
{
    if (!empty_word_)
        return;
    empty_word_->setGeometry(list_->viewport()->rect());
    // Called for every row a page adds: a restyle only when the theme changed the colour.
    const QString style = QStringLiteral("color: %1; background: transparent;").arg(theme_.colors.text_tertiary);
    if (empty_word_->styleSheet() != style)
        empty_word_->setStyleSheet(style);
    empty_word_->setVisible(list_->count() == 0);
}

void ClipboardWindow::rebuild_list()
{
    rows_->rebuild(theme_, font_size_);
}

void ClipboardWindow::apply_display_lines(int lines)
{
    ToolSettingsManager* settings = ToolSettingsManager::instance();
    settings->set_value(QStringLiteral("clipboard_display_lines"), std::clamp(lines, 1, 5));
    delegate_->display_lines = std::clamp(settings->clipboard_display_lines(), 1, 5);
    rebuild_list();
}

void ClipboardWindow::place_on_show()
{
    QList<ScreenArea> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back({screen->geometry(), screen->availableGeometry()});
    PlacementRequest request;
    request.reopen_at_saved = ToolSettingsManager::instance()->clipboard_open_position() == QLatin1String("previous");
    if (saved_x_ && saved_y_)
        request.saved = QPoint(*saved_x_, *saved_y_);
    request.current = pos();
    request.size = size();
    request.pointer = QCursor::pos();
    request.avoid = avoid_rect_;
    avoid_rect_ = QRect();
    move(position_on_show(request, screens));
}

} // namespace velqa::clipboard
