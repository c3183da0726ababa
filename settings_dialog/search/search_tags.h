#pragma once
// How a settings page makes its custom rows, sub-pages and collapsed sections findable by the
// settings search: tags kept in dynamic properties of the widgets, each holding a QObject. A
// sub-page container carries a PageLink that lists its sub-pages and switches between them; a
// widget that may be hidden carries a Revealer that shows it again. Both are children of the
// widget they tag and die with it. GUI thread only.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QLabel;
class QWidget;

namespace velqa {

// Deliberately without Q_OBJECT: found again through dynamic_cast, so a property that holds any
// other object reads as no tag.
class PageLink : public QObject {
  public:
    explicit PageLink(QObject* parent) : QObject(parent) {}

    // The sub-page widgets in order; each is a child of the container.
    std::function<QList<QWidget*>()> pages;
    // The sub-pages' keys, parallel to what pages returns.
    QStringList keys;
    std::function<QString(const QString& key)> page_title;
    std::function<void(const QString& key)> select_page;
};

class Revealer : public QObject {
  public:
    explicit Revealer(QObject* parent) : QObject(parent) {}

    // Makes the tagged widget visible, for instance by expanding its section.
    std::function<void()> reveal;
};

inline constexpr char kSearchTitleProperty[] = "_search_title";
inline constexpr char kSearchDescriptionProperty[] = "_search_description";
inline constexpr char kSearchPagesProperty[] = "_search_pages";
inline constexpr char kSearchRevealProperty[] = "_search_reveal";
inline constexpr char kSearchButtonProperty[] = "_search_button";

// Names the row's title label and, when given, its description label.
void set_search_labels(QWidget* row, QLabel* title, QLabel* description = nullptr);
void set_search_pages(QWidget* container, std::function<QList<QWidget*>()> pages, QStringList keys,
                      std::function<QString(const QString&)> page_title,
                      std::function<void(const QString&)> select_page);
void set_search_reveal(QWidget* widget, std::function<void()> reveal);
// Makes a button that stands on a page without a card around it findable under its own text.
void set_search_button(QAbstractButton* button);

// Makes the cards folded under every SettingExpander below root findable and revealable: each
// expander's body, hidden while collapsed, expands again when a result inside it is chosen.
void tag_folded_sections(QWidget* root);

// The tag of an object, or null when it has none (or the property holds something else).
PageLink* search_page_link(const QObject* object);
Revealer* search_revealer(const QObject* object);
// The QLabel an object's title or description property holds, or null.
QLabel* search_tag_label(const QObject* object, const char* property);
// The button an object was tagged as, or null.
QAbstractButton* search_tag_button(const QObject* object);

} // namespace velqa
