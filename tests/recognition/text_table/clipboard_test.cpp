// The table on the clipboard of the test desktop: both parts, as another program reads them.
#include "recognition/text_table/table_export.h"

#include "tests/support/clipboard_reader.h"
#include "tests/support/print_qstring.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace velqa::text_table;

TEST(TableClipboard, HtmlAndTabSeparatedPartsBothReachOtherPrograms)
{
    // The platform is checked before the clipboard is touched, so under any other platform plugin
    // the test counts as skipped and not as failed.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the test desktop";
    Table t;
    t.rows = 1;
    t.cols = 2;
    // The ampersand tells the two parts apart: the HTML must carry it escaped, the plain text as
    // typed.
    t.cells = {Cell{0, 0, 1, 1, "a&b", {}}, Cell{0, 1, 1, 1, "2", {}}};
    copy_table_to_clipboard(t);
    const QString targets = QString::fromUtf8(velqa::test::read_clipboard(QStringLiteral("TARGETS")));
    EXPECT_TRUE(targets.contains("text/html")) << targets.toStdString();
    EXPECT_TRUE(targets.contains("text/plain")) << targets.toStdString();
    // The HTML part is a whole document around the same element that table_html gives for a bare
    // table.
    EXPECT_EQ(QString::fromUtf8(velqa::test::read_clipboard(QStringLiteral("text/html"))),
              "<html><body>" + table_html(t) + "</body></html>");
    EXPECT_EQ(QString::fromUtf8(velqa::test::read_clipboard(QStringLiteral("text/plain"))), "a&b\t2");
}
