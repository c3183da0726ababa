// What a window asks the translator, to check that each text is asked in the context its
// translation files hold it in rather than found by the fallback to another context.
#pragma once

#include <QFile>
#include <QHash>
#include <QSet>
#include <QString>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace velqa::test {

// Every lookup the translator is asked, before the language's own translator answers it.
class AskedTexts : public QTranslator {
  public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        asked.emplace_back(QString::fromUtf8(context), QString::fromUtf8(source));
        return {};
    }
    bool isEmpty() const override { return false; }
    mutable std::vector<std::pair<QString, QString>> asked;
};

// The sources each context of a translation file holds.
inline QHash<QString, QSet<QString>> contexts_of(const QString& path)
{
    QHash<QString, QSet<QString>> held;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader reader(&file);
    QString context;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("name"))
            context = reader.readElementText();
        else if (reader.name() == QLatin1String("source"))
            held[context].insert(reader.readElementText());
    }
    return held;
}

// Expects each asked text that some context of the language's file holds to be asked in a context
// that holds it; returns how many asked texts the file holds at all.
inline int expect_asked_where_held(const AskedTexts& asked, const QString& language)
{
    const QHash<QString, QSet<QString>> held = contexts_of(QStringLiteral(":/translations/app_%1.xml").arg(language));
    int translated = 0;
    for (const auto& [context, source] : asked.asked) {
        const bool anywhere = std::any_of(held.cbegin(), held.cend(),
                                          [&](const QSet<QString>& sources) { return sources.contains(source); });
        if (!anywhere)
            continue;
        ++translated;
        EXPECT_TRUE(held.value(context).contains(source))
            << "\"" << source.toStdString() << "\" asked in " << context.toStdString();
    }
    return translated;
}

} // namespace velqa::test
