#pragma once
// What the benchmarks that walk the resident through an import share: the backup file they
// import (the rows of each_backup_row, untitled, as the export writes them: a mark, CR LF, quoted
// where needed, a slice at a time), and their main over the row counts asked for.
#include "bench/clipboard_import/import_bench_rows.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace velqa::bench {

inline QByteArray backup_csv_field(const std::string& text)
{
    const QByteArray bytes = QByteArray::fromStdString(text);
    if (bytes.contains('"') || bytes.contains(',') || bytes.contains('\n') || bytes.contains('\r'))
        return '"' + QByteArray(bytes).replace("\"", "\"\"") + '"';
    return bytes;
}

// The file's size; -1 when it cannot be written.
inline qint64 write_backup_file(const QString& path, long long rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    QByteArray text = "\xEF\xBB\xBFGroup,Content,Title\r\n";
    each_backup_row(rows, false, 0, [&](const BackupRow& row) {
        text += backup_csv_field(row.group) + ',' + backup_csv_field(row.content) + ',' + backup_csv_field(row.title) +
                "\r\n";
        if (text.size() > (1 << 20)) {
            file.write(text);
            text.clear();
        }
    });
    if (file.write(text) != text.size())
        return -1;
    return file.size();
}

// Runs the benchmark's test over the row counts named on the command line, into sizes; the
// defaults when none is named.
inline int run_over_row_counts(int argc, char** argv, std::vector<long long>& sizes, std::vector<long long> defaults)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoll(argv[i]));
    if (sizes.empty())
        sizes = std::move(defaults);
    return RUN_ALL_TESTS();
}

} // namespace velqa::bench
