/*
 * Walks a page's widget tree to collect search entries and scores them against a typed query.
 * index_search_children and index_search_widget call each other: the first decides which children
 * to visit, the second either turns a widget into an entry or hands it back to be searched deeper.
 * Section and sub-page titles travel down as arguments and end up in each entry's path. Entries
 * keep their texts as shown; both sides are normalised when a query is scored, so
 * match_search_field can compare plain strings.
 */
#include "settings_dialog/search/search_index.h"

#include "settings_dialog/search/search_tags.h"
#include "ui/kit/fold_box.h"
#include "ui/kit/labels.h"
#include "ui/kit/setting_card_group.h"
#include "ui/kit/setting_cards.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <algorithm>

namespace velqa {

namespace {

constexpr auto kSearchIndexPathSeparator = " / ";

struct FieldScores {
    int exact;
    int prefix;
    int word;
    int inner;
};

// The bands rank the fields: the weakest title match (600) beats an exact keyword (500), and the
// weakest keyword match equals an exact path (400). Descriptions stay below all of these. Keep
// each value above 0, since 0 means no match.
constexpr FieldScores kTitleScores{1000, 800, 700, 600};
constexpr FieldScores kKeywordScores{500, 450, 420, 400};
constexpr FieldScores kPathScores{400, 350, 320, 300};
constexpr FieldScores kDescriptionScores{150, 125, 110, 100};
constexpr int kWholeTitleBonus = 2000;

void add_search_entry(int kind, const SettingsSearchEntry& page_entry, const QString& title, const QString& description,
                      const QString& section_title, const QString& sub_page_title, QStringList keywords,
                      QWidget* target, std::vector<SettingsSearchEntry>& out)
{
    // An untitled widget gets no entry, but its children may still be indexed by the caller.
    if (title.isEmpty())
        return;
    SettingsSearchEntry entry;
    entry.kind = kind;
    entry.page_index = page_entry.page_index;
    entry.page_key = page_entry.page_key;
    entry.title = title;
    entry.description = description;
    entry.path = join_search_path(page_entry.title, section_title, sub_page_title);
    entry.keywords = std::move(keywords);
    entry.target = target;
    out.push_back(std::move(entry));
}

bool is_word_character(QChar c)
{
    // ASCII is decided by range, so an underscore or hyphen ends a word. Beyond ASCII, ideographs
    // and kana count as letters, so a match in the middle of an unspaced Japanese title scores as
    // inner, not as a word start.
    if (c.unicode() < 128)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    return c.isLetterOrNumber();
}

int match_field(const QString& token, const QString& text, const FieldScores& scores)
{
    return match_search_field(token, text, scores.exact, scores.prefix, scores.word, scores.inner);
}

int kind_rank(int kind)
{
    return kind == SettingsSearchEntry::page ? 0 : kind == SettingsSearchEntry::group ? 1 : 2;
}

struct NormalizedEntry {
    QString title;
    QString path;
    QString description;
    QStringList keywords;
};

NormalizedEntry normalize_entry(const SettingsSearchEntry& entry)
{
    NormalizedEntry normalized{normalize_search_text(entry.title),
                               normalize_search_text(entry.path),
                               normalize_search_text(entry.description),
                               {}};
    normalized.keywords.reserve(entry.keywords.size());
    for (const QString& keyword : entry.keywords)
        normalized.keywords.append(normalize_search_text(keyword));
    return normalized;
}

int token_score(const QString& token, const NormalizedEntry& entry)
{
    // The best field counts, not the sum, so a token found in both title and description is not
    // rewarded twice.
    int best = match_field(token, entry.title, kTitleScores);
    for (const QString& keyword : entry.keywords)
        best = std::max(best, match_field(token, keyword, kKeywordScores));
    best = std::max(best, match_field(token, entry.path, kPathScores));
    return std::max(best, match_field(token, entry.description, kDescriptionScores));
}

// 0 drops the entry: some token matched nowhere. Every match scores at least 100.
int score_entry(const NormalizedEntry& entry, const QString& whole, const QStringList& tokens)
{
    if (tokens.isEmpty())
        return 0;
    // The bonus needs the whole query to equal the title. "font size" against the title "Font
    // size" scores 2000 + 800 (prefix) + 700 (word start) = 3500.
    int score = whole == entry.title ? kWholeTitleBonus : 0;
    for (const QString& token : tokens) {
        const int points = token_score(token, entry);
        // Every token has to match, but each may do so in a different field, such as one in the
        // title and another in the path.
        if (points == 0)
            return 0;
        score += points;
    }
    return score;
}

} // namespace

void collect_page_search_entries(QWidget* page, const SettingsSearchEntry& page_entry,
                                 std::vector<SettingsSearchEntry>& out)
{
    if (page)
        index_search_children(page, page_entry, QString(), QString(), out);
}

void index_search_children(QWidget* container, const SettingsSearchEntry& page_entry, const QString& section_title,
                           const QString& sub_page_title, std::vector<SettingsSearchEntry>& out)
{
    if (PageLink* link = search_page_link(container)) {
        // Every sub-page counts, shown or not, and under its own title.
        const QList<QWidget*> pages = link->pages();
        // Pages and keys are paired by position, so entries of the longer list without a partner
        // are left out.
        const qsizetype count = std::min(pages.size(), link->keys.size());
        for (qsizetype i = 0; i < count; ++i)
            index_search_widget(pages[i], page_entry, section_title, link->page_title(link->keys[i]), out);
        // The sub-pages were just visited through the link; going on to the children could list
        // them twice.
        return;
    }
    for (QObject* child : container->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Child windows such as dialogs are not part of the page's layout.
        if (!widget || widget->isWindow())
            continue;
        // A hidden widget is worth listing when it has a revealer, because reveal_search_target
        // can open it again. Without one, choosing the result would lead to something the user
        // cannot see.
        if (is_explicitly_hidden(widget) && !search_revealer(widget))
            continue;
        index_search_widget(widget, page_entry, section_title, sub_page_title, out);
    }
}

void index_search_widget(QWidget* widget, const SettingsSearchEntry& page_entry, const QString& section_title,
                         const QString& sub_page_title, std::vector<SettingsSearchEntry>& out)
{
    if (!widget)
        return;
    if (auto* group = qobject_cast<SettingCardGroup*>(widget)) {
        const QString title = plain_label_text(group->title_label);
        // The group's own path names the section around it, while its children get the group's
        // title instead. On page "General", group "Text" has the path "General" and a card inside
        // it "General / Text".
        add_search_entry(SettingsSearchEntry::group, page_entry, title, QString(), section_title, sub_page_title, {},
                         group, out);
        // An untitled group passes the outer section on, so its children keep a usable path.
        index_search_children(group, page_entry, title.isEmpty() ? section_title : title, sub_page_title, out);
        return;
    }
    // A card ends the descent: its inner controls get no entries of their own, and its combo box
    // items become keywords that lead to the card.
    if (auto* card = qobject_cast<SettingCard*>(widget)) {
        add_search_entry(SettingsSearchEntry::setting, page_entry, plain_label_text(card->title_label),
                         plain_label_text(card->content_label), section_title, sub_page_title,
                         combo_item_texts(card->controls_container), card, out);
        return;
    }
    if (QAbstractButton* button = search_tag_button(widget)) {
        add_search_entry(SettingsSearchEntry::setting, page_entry, button->text(), button->toolTip(), section_title,
                         sub_page_title, {}, widget, out);
        return;
    }
    // The title tag decides whether a custom row is listed; a missing description label just gives
    // an empty description.
    if (QLabel* title = search_tag_label(widget, kSearchTitleProperty)) {
        add_search_entry(SettingsSearchEntry::setting, page_entry, plain_label_text(title),
                         plain_label_text(search_tag_label(widget, kSearchDescriptionProperty)), section_title,
                         sub_page_title, {}, widget, out);
        return;
    }
    index_search_children(widget, page_entry, section_title, sub_page_title, out);
}

QString plain_label_text(const QLabel* label)
{
    if (!label)
        return QString();
    const QString text = label->text();
    // Markup is stripped so that a query cannot match tag names or attributes.
    if (Qt::mightBeRichText(text))
        return QTextDocumentFragment::fromHtml(text).toPlainText();
    return text;
}

QString join_search_path(const QString& page_title, const QString& section_title, const QString& sub_page_title)
{
    QStringList parts;
    for (const QString* part : {&page_title, &section_title, &sub_page_title}) {
        if (!part->isEmpty())
            parts.append(*part);
    }
    return parts.join(QLatin1String(kSearchIndexPathSeparator));
}

QStringList combo_item_texts(const QWidget* widget)
{
    QStringList texts;
    if (!widget)
        return texts;
    for (const QComboBox* combo : widget->findChildren<QComboBox*>()) {
        for (int i = 0; i < combo->count(); ++i) {
            const QString text = combo->itemText(i);
            if (!text.isEmpty())
                texts.append(text);
        }
    }
    return texts;
}

QString normalize_search_text(const QString& text)
{
    static const QRegularExpression white_space(QStringLiteral("\\s+"));
    // Compatibility normalisation has to come before the white space step: it turns full-width
    // letters into ordinary ones and the ideographic space into a plain space, which \s without
    // Unicode properties would not match.
    QString normalized = text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    // Zero-width spaces only mark where a Japanese title may break; a typed title has none.
    normalized.remove(QChar(0x200B));
    normalized.replace(white_space, QStringLiteral(" "));
    return normalized.trimmed();
}

int match_search_field(const QString& token, const QString& text, int exact, int prefix, int word, int inner)
{
    if (text.isEmpty())
        return 0;
    if (text == token)
        return exact;
    // An empty token would count as a prefix here; the callers split with SkipEmptyParts and pass
    // none.
    if (text.startsWith(token))
        return prefix;
    qsizetype at = text.indexOf(token);
    if (at < 0)
        return 0;
    // Looks past the first hit for one at a word start. For "size" in "resize size", the hit at 2
    // follows a letter, but the one at 7 follows a space and returns word.
    for (; at >= 0; at = text.indexOf(token, at + 1)) {
        if (at == 0 || !is_word_character(text[at - 1]))
            return word;
    }
    return inner;
}

int search_entry_score(const SettingsSearchEntry& entry, const QString& query)
{
    const QString whole = normalize_search_text(query);
    return score_entry(normalize_entry(entry), whole, whole.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

std::vector<SettingsSearchEntry> rank_search_entries(const std::vector<SettingsSearchEntry>& entries,
                                                     const QString& query)
{
    const QString whole = normalize_search_text(query);
    const QStringList tokens = whole.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (tokens.isEmpty())
        return {};

    struct Scored {
        int score;
        const SettingsSearchEntry* entry;
    };
    // Points into the caller's entries, which outlive this call; sorting moves just these small
    // records, and the matches are copied out at the end.
    std::vector<Scored> scored;
    for (const SettingsSearchEntry& entry : entries) {
        if (const int score = score_entry(normalize_entry(entry), whole, tokens); score > 0)
            scored.push_back({score, &entry});
    }
    // Stability matters: entries equal in score and kind stay in the order they were collected.
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
        if (a.score != b.score)
            return a.score > b.score;
        return kind_rank(a.entry->kind) < kind_rank(b.entry->kind);
    });

    std::vector<SettingsSearchEntry> results;
    results.reserve(scored.size());
    for (const Scored& s : scored)
        results.push_back(*s.entry);
    return results;
}

} // namespace velqa
