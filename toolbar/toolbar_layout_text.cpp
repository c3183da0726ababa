/*
 * Turns stored layout text into a clean list of [id, mode] pairs and back, and holds the three
 * toolbar definitions that the cleaning is based on. Parsing goes from text to a JSON array, swaps
 * objects for their member names in text order, and ends in normalize_toolbar_layout, which
 * writing uses as well. Whatever the input, the result names each id of the definition exactly
 * once, with a known mode. Damaged entries are dropped and missing ids filled in, so a bad text
 * never fails outright.
 */
#include "toolbar/toolbar_layout_text.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace velqa {

namespace {

QString mode_of(const QJsonValue& value)
{
    // A mode that isn't a string becomes empty, which is no known mode and so ends as the default
    // one.
    return value.isString() ? value.toString() : QString();
}

// An element as an [id, mode] candidate: an array, or a two-character string read as two ids.
QJsonArray candidate_of(const QJsonValue& element)
{
    if (element.isArray())
        return element.toArray();
    if (element.isString() && element.toString().size() == 2) {
        const QString text = element.toString();
        // "ab" becomes ["a", "b"], which then has to pass the same id and mode checks as a real
        // pair.
        return QJsonArray{QString(text[0]), QString(text[1])};
    }
    // An empty array fails the size check in normalize_toolbar_layout, so the element is dropped.
    return {};
}

QString default_mode(const ToolbarLayoutDefinition& definition, const QString& id)
{
    return definition.more_by_default.contains(id) ? kLayoutMore : kLayoutShow;
}

int index_of_entry(const QJsonArray& layout, const QString& id)
{
    for (int i = 0; i < layout.size(); ++i) {
        if (layout[i].toArray().at(0).toString() == id)
            return i;
    }
    return -1;
}

// Object members in text order, each name once.
QJsonArray member_names(const QByteArray& object_text)
{
    // QJsonObject sorts its keys, so the names are taken from the raw text. {"pen": 1, "hide": 2}
    // gives ["pen", "hide"], which later reads as the pen button hidden; in sorted order "hide"
    // would be taken for the id and the entry lost.
    QJsonArray names;
    QSet<QString> seen;
    for (const QByteArray& member : split_json_array_text(object_text)) {
        const QString name = json_member_key(member);
        if (seen.contains(name))
            continue;
        seen.insert(name);
        names.append(name);
    }
    return names;
}

} // namespace

const QStringList& toolbar_layout_modes()
{
    // This order is also the order of the entries in the dialog's drop-downs.
    static const QStringList modes = {kLayoutShow, kLayoutMore, kLayoutHide};
    return modes;
}

const char* toolbar_layout_mode_label(const QString& mode)
{
    if (mode == kLayoutShow)
        return "Always show";
    if (mode == kLayoutMore)
        return "In more menu";
    if (mode == kLayoutHide)
        return "Always hide";
    // An unknown mode has no label, so callers must pass one of the three modes or handle null.
    return nullptr;
}

const QStringList& screenshot_toolbar_ids()
{
    // The order is the default button order, and it also decides where an id missing from a stored
    // layout is inserted.
    static const QStringList ids = {"long_screenshot",
                                    "save",
                                    "quick_save",
                                    "upload",
                                    "screenshot_translate",
                                    "text_recognize",
                                    "scan_code",
                                    "gif",
                                    "pen",
                                    "highlighter",
                                    "mosaic",
                                    "spotlight",
                                    "watermark",
                                    "arrow",
                                    "number",
                                    "rect",
                                    "ellipse",
                                    "text",
                                    "eraser",
                                    "undo",
                                    "redo",
                                    "cancel",
                                    "pin",
                                    "confirm"};
    return ids;
}

const ToolbarLayoutDefinition& screenshot_toolbar_definition()
{
    static const ToolbarLayoutDefinition definition{screenshot_toolbar_ids(),
                                                    {"quick_save", "upload", "scan_code", "spotlight", "watermark"},
                                                    {"confirm"},
                                                    QStringLiteral("screenshot_toolbar_layout")};
    return definition;
}

const ToolbarLayoutDefinition& pin_toolbar_definition()
{
    // The empty third member means that no button of this toolbar is fixed, so the user can move
    // or hide all of them.
    static const ToolbarLayoutDefinition definition{
        {"save", "quick_save", "upload", "copy", "screenshot_translate", "pen", "highlighter", "mosaic", "spotlight",
         "watermark", "arrow", "number", "rect", "ellipse", "text", "eraser", "undo", "redo"},
        {"quick_save", "upload", "spotlight", "watermark", "screenshot_translate"},
        {},
        QStringLiteral("pin_toolbar_layout")};
    return definition;
}

const ToolbarLayoutDefinition& annotation_toolbar_definition()
{
    static const ToolbarLayoutDefinition definition{{"annotation_pointer", "pen", "highlighter", "arrow", "number",
                                                     "rect", "ellipse", "text", "eraser", "annotation_board",
                                                     "annotation_cursor", "undo", "redo", "annotation_clear",
                                                     "annotation_hide", "annotation_exit"},
                                                    {},
                                                    {"annotation_exit"},
                                                    QStringLiteral("annotation_toolbar_layout")};
    return definition;
}

QStringList toolbar_layout_keys()
{
    return {screenshot_toolbar_definition().settings_key, pin_toolbar_definition().settings_key,
            annotation_toolbar_definition().settings_key};
}

QList<QByteArray> split_json_array_text(const QByteArray& text)
{
    // The first and last characters are taken as the enclosing brackets without a look at their
    // kind, which lets the same code split arrays and objects. The text must already be known to
    // be valid JSON.
    const QByteArray s = text.trimmed();
    QList<QByteArray> elements;
    if (s.size() < 2)
        return elements;
    bool in_string = false;
    bool escaped = false;
    int depth = 0;
    qsizetype start = 1;
    const qsizetype end = s.size() - 1;
    for (qsizetype i = 1; i < end; ++i) {
        const char c = s[i];
        if (in_string) {
            // An escaped character is skipped whole, so \" doesn't end the string, while in \\"
            // the backslashes pair up and the quote does.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"')
            in_string = true;
        else if (c == '[' || c == '{')
            ++depth;
        else if (c == ']' || c == '}')
            --depth;
        else if (c == ',' && depth == 0) {
            elements.append(s.mid(start, i - start));
            start = i + 1;
        }
    }
    // The last element has no comma after it. Trimming keeps "[ ]" from yielding a blank element.
    const QByteArray rest = s.mid(start, end - start).trimmed();
    if (!rest.isEmpty())
        elements.append(rest);
    return elements;
}

QString json_member_key(const QByteArray& member)
{
    const QByteArray m = member.trimmed();
    bool escaped = false;
    // Scanning starts after the first character, which is taken to be the key's opening quote, and
    // stops at the first unescaped quote.
    for (qsizetype i = 1; i < m.size(); ++i) {
        if (escaped) {
            escaped = false;
            continue;
        }
        if (m[i] == '\\') {
            escaped = true;
            continue;
        }
        if (m[i] != '"')
            continue;
        // The quoted key is wrapped in an array so that the JSON parser decodes its escapes. For
        // "a\"b": 1 the parser gets ["a\"b"] and the key is a"b.
        const QJsonArray wrapped = QJsonDocument::fromJson("[" + m.left(i + 1) + "]").array();
        return wrapped.isEmpty() ? QString() : wrapped.at(0).toString();
    }
    return {};
}

QJsonArray default_toolbar_layout(const ToolbarLayoutDefinition& definition)
{
    QJsonArray layout;
    for (const QString& id : definition.ids)
        layout.append(QJsonArray{id, default_mode(definition, id)});
    return layout;
}

QJsonArray parse_toolbar_layout(const QByteArray& text, const ToolbarLayoutDefinition& definition)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    // Empty or malformed text gives a null document, which isn't an array either, so it also leads
    // to the default layout.
    if (!document.isArray())
        return default_toolbar_layout(definition);
    QJsonArray array = document.array();
    const QList<QByteArray> elements = split_json_array_text(text);
    // Both lists come from the same text, so equal indexes mean the same element; the double bound
    // covers a difference in length.
    for (int i = 0; i < array.size() && i < elements.size(); ++i) {
        if (array[i].isObject())
            array[i] = member_names(elements[i]);
    }
    return normalize_toolbar_layout(array, definition);
}

QJsonArray normalize_toolbar_layout(const QJsonArray& layout, const ToolbarLayoutDefinition& definition)
{
    QJsonArray result;
    QSet<QString> seen;
    for (const QJsonValue& element : layout) {
        const QJsonArray candidate = candidate_of(element);
        if (candidate.size() != 2 || !candidate[0].isString())
            continue;
        const QString id = candidate[0].toString();
        // The first entry for an id wins; unknown ids and later duplicates are dropped.
        if (!definition.ids.contains(id) || seen.contains(id))
            continue;
        seen.insert(id);
        QString mode = mode_of(candidate[1]);
        // Fixed buttons are shown even if the stored text says otherwise.
        if (definition.fixed.contains(id))
            mode = kLayoutShow;
        else if (!toolbar_layout_modes().contains(mode))
            mode = default_mode(definition, id);
        result.append(QJsonArray{id, mode});
    }
    // Ids missing from the layout go right after their predecessor in the definition, wherever the
    // user has moved that one. Going upwards, the predecessor is already in the result. With pin
    // ids save, quick_save, upload, copy and a stored order of upload, save, quick_save lands
    // behind save and copy behind upload: upload, copy, save, quick_save. A missing first id goes
    // to the front.
    for (int i = 0; i < definition.ids.size(); ++i) {
        const QString& id = definition.ids[i];
        if (seen.contains(id))
            continue;
        int at = 0;
        if (i > 0 && !result.isEmpty()) {
            const int predecessor = index_of_entry(result, definition.ids[i - 1]);
            at = predecessor >= 0 ? predecessor + 1 : 0;
        }
        result.insert(at, QJsonArray{id, default_mode(definition, id)});
        seen.insert(id);
    }
    return result;
}

QString toolbar_layout_text(const QJsonArray& layout, const ToolbarLayoutDefinition& definition)
{
    const QByteArray compact =
        QJsonDocument(normalize_toolbar_layout(layout, definition)).toJson(QJsonDocument::Compact);
    // Replacing every comma is correct only while ids and modes contain none, as in the three
    // definitions; ["pen","show"] becomes ["pen", "show"].
    return QString::fromUtf8(compact).replace(QLatin1Char(','), QStringLiteral(", "));
}

} // namespace velqa
