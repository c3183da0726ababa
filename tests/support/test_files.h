#pragma once
// A file with the given bytes at folder/name, its parent folders made on the way; the path back.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

namespace velqa::test {

inline QString make_test_file(const QString& folder, const QString& name, const QByteArray& bytes = "data")
{
    const QString path = QDir(folder).filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    return path;
}

} // namespace velqa::test
