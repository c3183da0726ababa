// The model download's hosts: the catalogue the OCR service reads has every address on a host of
// this build, whatever placeholder the recognition engine's catalogue names it by.
#include "ocr/model_download.h"
#include "ocr/model_locations.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace velqa {
namespace {

// Every download address of a catalogue file entry.
QStringList urls_of(const QJsonObject& file)
{
    QStringList urls;
    for (const auto& url : file.value(QStringLiteral("urls")).toArray())
        urls << url.toString();
    return urls;
}

TEST(ModelDownload, EveryCatalogueAddressIsOnAHostOfThisBuild)
{
    const QJsonObject catalogue = model_catalog();
    QStringList urls;
    for (const auto& model : catalogue.value(QStringLiteral("models")).toArray())
        for (const auto& file : model.toObject().value(QStringLiteral("files")).toArray())
            urls << urls_of(file.toObject());
    for (const auto& runtime : catalogue.value(QStringLiteral("runtimes")).toArray())
        urls << urls_of(runtime.toObject().value(QStringLiteral("file")).toObject());
    ASSERT_FALSE(urls.isEmpty());
    for (const QString& url : urls) {
        SCOPED_TRACE(url.toStdString());
        EXPECT_TRUE(url.startsWith(QStringLiteral("https://")));
        EXPECT_FALSE(url.contains(QLatin1Char('@')));
    }
}

TEST(ModelDownload, FillsEveryPlaceholderAndLeavesOtherTextAlone)
{
    struct Case {
        std::string text;
        std::string kept; // a part that must come out unchanged
    };
    for (const Case& c : {Case{"@MODEL_HUB@/a @MODEL_HUB@/b", "/b"}, Case{"@NODE_PACKAGES@/x.tgz", "/x.tgz"},
                          Case{"@UNKNOWN@/y", "@UNKNOWN@/y"}, Case{"", ""}}) {
        SCOPED_TRACE(c.text);
        const std::string filled = with_download_hosts(c.text);
        EXPECT_NE(filled.find(c.kept), std::string::npos) << filled;
        for (const char* placeholder : {"@MODEL_HUB@", "@NODE_PACKAGES@"})
            EXPECT_EQ(filled.find(placeholder), std::string::npos) << filled;
    }
}

} // namespace
} // namespace velqa
