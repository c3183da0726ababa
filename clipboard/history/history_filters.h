#pragma once
// What the history window's search row and filter bar decide without their widgets: the content
// types the filter-type menu offers, the type a filter group fixes, the date-range text the "OK"
// button hands to the controller, and the pause between the last keystroke and the search.

#include "clipboard/clipboard_item.h"

#include <QDate>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace velqa::clipboard {

// The filter-type menu's entries, in menu order; index 0 ("All") filters nothing.
int filter_type_count();
// The content type passed to the controller; none for "All" and for an index outside the menu.
std::optional<QString> filter_type_id(int index);
// The entry's label, translated.
QString filter_type_label(int index);

// The type the filter-type button shows and whether the user may change it.
struct EffectiveFilterType {
    int index = 0;
    bool fixed = false;
    bool operator==(const EffectiveFilterType&) const = default;
};

// A filter group's rule that names a content type fixes the type (to "All" when the menu lacks
// it); otherwise the user's choice holds.
EffectiveFilterType effective_filter_type(const std::optional<FilterRule>& group_rule, int chosen);
// The filter-type button's tool tip, translated.
QString filter_type_tool_tip(bool fixed);

// The text of the two date edits as the controller reads a range: "yyyy/MM/dd-yyyy/MM/dd".
QString date_range_text(QDate start, QDate end);
// The dates the filter bar starts with and returns to on every close: the last seven days.
std::pair<QDate, QDate> default_filter_dates(QDate today);
// The locale of the interface language for the date edits: "ja", "ko", "en", "zh_TW", else Chinese.
QLocale interface_locale(const QString& language_code);

// Restarted by every keystroke; once the typing has paused for kDelayMs it hands on the text the
// search box holds then. Lives on the GUI thread.
class SearchDelay : public QObject {
    Q_OBJECT

  public:
    static constexpr int kDelayMs = 300;

    SearchDelay(std::function<QString()> current_text, std::function<void(const QString&)> search,
                QObject* parent = nullptr);

    void restart();
    // A pending search is dropped (the emoji page takes the keystrokes).
    void stop();
    bool is_pending() const { return timer_.isActive(); }

  private:
    std::function<QString()> current_text_;
    std::function<void(const QString&)> search_;
    QTimer timer_;
};

} // namespace velqa::clipboard
