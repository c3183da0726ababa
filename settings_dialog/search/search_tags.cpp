/*
 * Attaches search tags to widgets as dynamic properties and reads them back. The writers go
 * through store_tag and the readers through tagged_object, which agree on one stored type,
 * QObject*; each reader then casts down to the type it wants. Writers ignore a null widget and
 * readers answer null for a null object. Tagging a widget again with pages or a reveal action
 * deletes its previous PageLink or Revealer before the new one is made.
 */
#include "settings_dialog/search/search_tags.h"

#include "ui/kit/fold_box.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <utility>

namespace velqa {

namespace {

QObject* tagged_object(const QObject* object, const char* property)
{
    if (!object)
        return nullptr;
    // The type has to match exactly: a property holding a QLabel* variant counts as no tag.
    const QVariant value = object->property(property);
    if (!value.isValid() || value.metaType() != QMetaType::fromType<QObject*>())
        return nullptr;
    return value.value<QObject*>();
}

void store_tag(QObject* object, const char* property, QObject* tag)
{
    // The parameter has already turned the pointer into a QObject*, the one type tagged_object
    // accepts.
    object->setProperty(property, QVariant::fromValue(tag));
}

} // namespace

void set_search_labels(QWidget* row, QLabel* title, QLabel* description)
{
    if (!row)
        return;
    store_tag(row, kSearchTitleProperty, title);
    if (description)
        store_tag(row, kSearchDescriptionProperty, description);
}

void set_search_button(QAbstractButton* button)
{
    if (button)
        store_tag(button, kSearchButtonProperty, button);
}

void set_search_pages(QWidget* container, std::function<QList<QWidget*>()> pages, QStringList keys,
                      std::function<QString(const QString&)> page_title,
                      std::function<void(const QString&)> select_page)
{
    if (!container)
        return;
    // A second tag replaces the first; the old link must not outlive its use.
    delete search_page_link(container);
    auto* link = new PageLink(container);
    link->pages = std::move(pages);
    link->keys = std::move(keys);
    link->page_title = std::move(page_title);
    link->select_page = std::move(select_page);
    store_tag(container, kSearchPagesProperty, link);
}

void set_search_reveal(QWidget* widget, std::function<void()> reveal)
{
    if (!widget)
        return;
    // The property keeps the old pointer until store_tag overwrites it, so nothing may read this
    // tag in between.
    delete search_revealer(widget);
    auto* revealer = new Revealer(widget);
    revealer->reveal = std::move(reveal);
    store_tag(widget, kSearchRevealProperty, revealer);
}

void tag_folded_sections(QWidget* root)
{
    if (!root)
        return;
    // The search is recursive, so an expander nested in another gets a Revealer on its own body.
    for (SettingExpander* expander : root->findChildren<SettingExpander*>()) {
        QPointer<SettingExpander> guarded(expander);
        set_search_reveal(expander->body, [guarded] {
            if (guarded)
                guarded->setExpanded(true, false);
        });
    }
}

PageLink* search_page_link(const QObject* object)
{
    return dynamic_cast<PageLink*>(tagged_object(object, kSearchPagesProperty));
}

Revealer* search_revealer(const QObject* object)
{
    return dynamic_cast<Revealer*>(tagged_object(object, kSearchRevealProperty));
}

QLabel* search_tag_label(const QObject* object, const char* property)
{
    return qobject_cast<QLabel*>(tagged_object(object, property));
}

QAbstractButton* search_tag_button(const QObject* object)
{
    return qobject_cast<QAbstractButton*>(tagged_object(object, kSearchButtonProperty));
}

} // namespace velqa
