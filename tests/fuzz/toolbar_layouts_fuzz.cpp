// A stored toolbar layout on any text, for each toolbar kind: the reader always gives a clean
// layout (every button of the kind once, a known mode, fixed buttons shown), cleaning it again
// changes nothing, and the text it is stored as reads back to the same layout.
#include "toolbar/toolbar_layout_text.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace velqa;

namespace {

void fail(const char* what, const QByteArray& text)
{
    std::fprintf(stderr, "%s: %s\n", what, text.constData());
    std::abort();
}

bool is_clean(const QJsonArray& layout, const ToolbarLayoutDefinition& definition)
{
    if (layout.size() != definition.ids.size())
        return false;
    QSet<QString> seen;
    for (const QJsonValue& entry : layout) {
        const QJsonArray pair = entry.toArray();
        const QString id = pair.at(0).toString();
        const QString mode = pair.at(1).toString();
        if (pair.size() != 2 || !definition.ids.contains(id) || seen.contains(id) ||
            !toolbar_layout_modes().contains(mode) || (definition.fixed.contains(id) && mode != kLayoutShow))
            return false;
        seen.insert(id);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QByteArray& element : split_json_array_text(text))
        json_member_key(element);

    for (const ToolbarLayoutDefinition* definition :
         {&screenshot_toolbar_definition(), &pin_toolbar_definition(), &annotation_toolbar_definition()}) {
        const QJsonArray layout = parse_toolbar_layout(text, *definition);
        if (!is_clean(layout, *definition))
            fail("the reader gave a layout that is not clean", text);
        if (normalize_toolbar_layout(layout, *definition) != layout)
            fail("cleaning a clean layout changed it", text);
        const QString stored = toolbar_layout_text(layout, *definition);
        if (parse_toolbar_layout(stored.toUtf8(), *definition) != layout)
            fail("the stored text did not read back", stored.toUtf8());
    }
    return 0;
}
