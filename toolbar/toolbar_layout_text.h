#pragma once
// Which buttons a toolbar kind shows, moves into its "more" popup or hides, and in what order:
// the three layout definitions, the stored text (a JSON array of [id, mode] pairs) and how a
// stored or edited layout is cleaned against its definition. Needs nothing but QtCore, so the
// reader of the stored text can be tested alone. GUI thread only.

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace velqa {

inline const QString kLayoutShow = QStringLiteral("show");
inline const QString kLayoutMore = QStringLiteral("more");
inline const QString kLayoutHide = QStringLiteral("hide");
// The modes in order with their interface source texts (context "ToolbarLayoutDialog").
const QStringList& toolbar_layout_modes();
const char* toolbar_layout_mode_label(const QString& mode);

struct ToolbarLayoutDefinition {
    QStringList ids;
    QSet<QString> more_by_default;
    QSet<QString> fixed;
    QString settings_key;
};

const ToolbarLayoutDefinition& screenshot_toolbar_definition();
const ToolbarLayoutDefinition& pin_toolbar_definition();
const ToolbarLayoutDefinition& annotation_toolbar_definition();
const QStringList& screenshot_toolbar_ids();
QStringList toolbar_layout_keys();

QJsonArray parse_toolbar_layout(const QByteArray& text, const ToolbarLayoutDefinition& definition);
QJsonArray normalize_toolbar_layout(const QJsonArray& layout, const ToolbarLayoutDefinition& definition);
QJsonArray default_toolbar_layout(const ToolbarLayoutDefinition& definition);
// The text save_toolbar_layout stores: compact JSON with ", " between all elements.
QString toolbar_layout_text(const QJsonArray& layout, const ToolbarLayoutDefinition& definition);

// The raw texts of a JSON array's (or object's) elements in order, so that member order survives.
QList<QByteArray> split_json_array_text(const QByteArray& text);
QString json_member_key(const QByteArray& member);

} // namespace velqa
