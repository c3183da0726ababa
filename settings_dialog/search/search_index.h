#pragma once
// What the settings search knows and how it ranks: one entry per page, card group, setting row
// or tagged custom row, collected afresh from the live widgets of the built pages on every
// refresh (so it follows the pages' current language and the cards shown since), and the
// scoring of a typed query against the entries' texts. GUI thread only.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QLabel;

namespace velqa {

struct SettingsSearchEntry {
    enum Kind { page = 0, group = 1, setting = 2 };

    // 0 page, 1 group or section heading, 2 setting row; any other value ranks like 2.
    int kind = page;
    int page_index = 0;
    QString page_key;
    QString title;
    QString description;
    // Where the entry sits: page, innermost group or section and sub-page titles, " / " between.
    QString path;
    // The item texts of a setting card's combo boxes.
    QStringList keywords;
    // What choosing the entry reveals; null for pages and once the widget is gone.
    QPointer<QWidget> target;
};

// Appends the entries of one built page (nothing for a null page). The page entry gives the
// page's index, key and the first element of every path.
void collect_page_search_entries(QWidget* page, const SettingsSearchEntry& page_entry,
                                 std::vector<SettingsSearchEntry>& out);
void index_search_children(QWidget* container, const SettingsSearchEntry& page_entry, const QString& section_title,
                           const QString& sub_page_title, std::vector<SettingsSearchEntry>& out);
void index_search_widget(QWidget* widget, const SettingsSearchEntry& page_entry, const QString& section_title,
                         const QString& sub_page_title, std::vector<SettingsSearchEntry>& out);

// A label's text as the user reads it: rich text reduced to its plain text; empty for no label.
QString plain_label_text(const QLabel* label);
QString join_search_path(const QString& page_title, const QString& section_title, const QString& sub_page_title);
// The item texts of every combo box below the widget, in order, empty ones left out.
QStringList combo_item_texts(const QWidget* widget);

// NFKC, case folded, runs of white space made one space, trimmed.
QString normalize_search_text(const QString& text);
// The score of a normalised token in a normalised text: exact, prefix, at a word start, inside.
int match_search_field(const QString& token, const QString& text, int exact, int prefix, int word, int inner);
// An entry's score for a query; 0 when a token matches nowhere (or the query is blank).
int search_entry_score(const SettingsSearchEntry& entry, const QString& query);
// The entries that match every token of the query, best first; ties keep pages before groups
// before settings, then the list's order.
std::vector<SettingsSearchEntry> rank_search_entries(const std::vector<SettingsSearchEntry>& entries,
                                                     const QString& query);

} // namespace velqa
