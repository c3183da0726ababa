// Megabytes per second of the clipboard CSV reader (parse alone, and the whole import read)
// beside Python's csv module over the same 50 MB file. Prints one table.
#include "clipboard/csv/csv_file.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace velqa::clipboard;
using Clock = std::chrono::steady_clock;

namespace {

// 52,428,800 bytes, the least size of the test file.
constexpr qsizetype kTargetBytes = 50 * 1024 * 1024;
constexpr int kRuns = 3;

// Five row shapes in turn, 200 of each: plain text with an empty title, doubled quotes, line
// breaks inside a field, Japanese text of several bytes per character, and a field of over 2000
// characters with a comma in it. Together they take the parser through quoted and unquoted fields,
// short and long.
QList<QStringList> sample_rows()
{
    QList<QStringList> rows;
    const QString long_text = QString(2000, QLatin1Char('a')) + QStringLiteral(", and more");
    for (int i = 0; i < 1000; ++i) {
        switch (i % 5) {
        case 0:
            rows << QStringList{QStringLiteral("Work"), QStringLiteral("plain note %1").arg(i), QString()};
            break;
        case 1:
            rows << QStringList{QStringLiteral("Snippets"), QStringLiteral("say \"hi\", then %1").arg(i),
                                QStringLiteral("quoted")};
            break;
        case 2:
            rows << QStringList{QStringLiteral("Code"), QStringLiteral("line one\r\nline two\r\nline %1").arg(i),
                                QStringLiteral("multi-line")};
            break;
        case 3:
            rows << QStringList{QStringLiteral("日本語"), QStringLiteral("クリップボードの履歴 %1 件目").arg(i),
                                QStringLiteral("題名")};
            break;
        default:
            rows << QStringList{QStringLiteral("Long"), long_text, QStringLiteral("long %1").arg(i)};
            break;
        }
    }
    return rows;
}

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Keeps the fastest run, since other load on the machine can only add time. The callable stores
// its result in a variable of the caller, which leaves the work with a visible use.
template <typename Run> double best_seconds(Run&& run)
{
    double best = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        run();
        best = std::min(best, seconds_since(start));
    }
    return best;
}

// Python's own figure: the reader over the decoded text, timed inside the interpreter.
double python_seconds(const QString& path)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return -1;
    QProcess process;
    // The file is read and decoded before the clock starts, so only the csv module's work is
    // timed, as with csv_parse() on decoded text. newline='' keeps the line breaks inside fields
    // as they are, and utf-8-sig drops the byte order mark. After -c the path arrives as
    // sys.argv[1].
    process.start(python, {QStringLiteral("-c"),
                           QStringLiteral("import csv,io,sys,time\n"
                                          "text=open(sys.argv[1],encoding='utf-8-sig',newline='').read()\n"
                                          "best=1e9\n"
                                          "for _ in range(%1):\n"
                                          "  t=time.perf_counter(); n=sum(1 for _ in csv.reader(io.StringIO(text)))\n"
                                          "  best=min(best,time.perf_counter()-t)\n"
                                          "print(best)\n")
                               .arg(kRuns),
                           path});
    process.waitForFinished(-1);
    bool ok = false;
    // If the interpreter fails, its output is no number, and the result is -1, the same as when
    // Python is not installed.
    const double seconds = process.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clipboard_export.csv"));
    const QList<QStringList> block = sample_rows();
    // Formatted only to learn how many bytes one block takes in the file.
    QString block_text;
    for (const QStringList& row : block)
        block_text += csv_format_row(row);
    QList<QStringList> rows;
    // The size is taken in UTF-8 bytes, because the Japanese rows have more bytes than characters.
    // Division rounds down and the added block lifts the file past the target: a block of 600,000
    // bytes would give 87 + 1 = 88 blocks, or 52.8 million bytes.
    const qsizetype blocks = kTargetBytes / block_text.toUtf8().size() + 1;
    for (qsizetype i = 0; i < blocks; ++i)
        rows += block;
    write_csv_file(path, {QStringLiteral("Group"), QStringLiteral("Content"), QStringLiteral("Title")}, rows,
                   QStringLiteral("utf-8-sig"));
    const QByteArray bytes = read_file_bytes(path);
    const double megabytes = bytes.size() / (1024.0 * 1024.0);
    // Skips the three bytes of the byte order mark that utf-8-sig puts first. Decoding here keeps
    // it out of the csv_parse() time.
    const QString text = QString::fromUtf8(bytes.mid(3));

    qsizetype records = 0;
    const double parse = best_seconds([&] { records = csv_parse(text).size(); });
    qsizetype imported = 0;
    // Begins from the path, so reading the file and decoding it count here, unlike in the figure
    // above.
    const double import = best_seconds([&] { imported = read_import_csv(path).size(); });
    const double python = python_seconds(path);

    std::printf("clipboard CSV reader, %.1f MB, %lld records (%lld import rows), best of %d\n", megabytes,
                static_cast<long long>(records), static_cast<long long>(imported), kRuns);
    std::printf("%-40s %10s %10s\n", "reader", "seconds", "MB/s");
    // Each rate divides the size of the file in bytes, not the length of the decoded text, so the
    // rows can be compared with one another.
    std::printf("%-40s %10.3f %10.1f\n", "velqa csv_parse (decoded text)", parse, megabytes / parse);
    std::printf("%-40s %10.3f %10.1f\n", "velqa read_import_csv (file to rows)", import, megabytes / import);
    if (python > 0)
        std::printf("%-40s %10.3f %10.1f\n", "Python csv.reader (decoded text)", python, megabytes / python);
    else
        std::printf("%-40s %10s %10s\n", "Python csv.reader (decoded text)", "n/a", "n/a");
    // Only csv_parse() is held to the target, because it does the same work as the Python figure.
    // The verdict is printed and leaves the exit code at 0.
    std::printf("target: csv_parse at least Python's speed: %s\n",
                python > 0 ? (parse <= python ? "met" : "NOT met") : "no peer");
    return 0;
}
