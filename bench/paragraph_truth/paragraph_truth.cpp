// The paragraph grouping on pages of known paragraphs (tools/paragraph_truth/generate.py):
//   paragraph_truth_bench features TRUTH_DIR OUT_CSV     label (the lower line is the next line
//                                                       of the upper one's paragraph), features
//   paragraph_truth_bench evaluate TRUTH_DIR [TREES]     paragraphs recovered exactly, per set,
//                                                       with the rule and with the trees given
//   paragraph_truth_bench time TRUTH_DIR LINES           grouping LINES lines (pages stacked),
//                                                       beside the floor of sorting them

#include "recognition/text_table/tree_ensemble.h"
#include "translation_ui/paragraph_grouping.h"
#include "translation_ui/paragraph_link_model.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

using namespace velqa::translation_ui;

namespace {

// The two lists run in parallel: index i in lines and in paragraph is the same line. read_page
// appends to both in one step, and the functions below index one by the other without a check, so
// a change to either list must be made to both.
struct Page {
    QString set;
    QList<RecognisedLine> lines;
    QList<int> paragraph; // per line
};

// Gives nothing only when the file cannot be opened. A file that opens but holds no JSON object
// comes back as a page without lines.
std::optional<Page> read_page(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
    Page page{record.value("set").toString(), {}, {}};
    for (const QJsonValue& v : record.value("lines").toArray()) {
        const QJsonObject line = v.toObject();
        const QJsonArray r = line.value("rect").toArray();
        // The rect holds two corners, not a corner and a size: [10, 20, 110, 40] becomes a box 100
        // wide and 20 high.
        const QRectF box(QPointF(r[0].toDouble(), r[1].toDouble()), QPointF(r[2].toDouble(), r[3].toDouble()));
        page.lines.push_back({line.value("text").toString(), box});
        page.paragraph.push_back(line.value("paragraph").toInt());
    }
    return page;
}

QList<Page> read_pages(const QString& dir)
{
    QList<Page> pages;
    // Sorted by name, so the rows of the CSV and the stacked page of the timing keep the same
    // order from run to run.
    for (const QString& name : QDir(dir).entryList({"*.json"}, QDir::Files, QDir::Name))
        if (std::optional<Page> page = read_page(QDir(dir).filePath(name)))
            pages.push_back(std::move(*page));
    return pages;
}

// The line that follows each line in its paragraph (the truth lists lines in reading order).
QList<int> next_in_paragraph(const Page& page)
{
    // -1 stays for the last line of each paragraph. With paragraph ids 0, 1, 0, 1, as when two
    // columns interleave, the result is 2, 3, -1, -1: last remembers the latest line seen of each
    // id, and a new line of that id becomes its successor.
    QList<int> next(page.lines.size(), -1);
    QMap<int, int> last;
    for (int i = 0; i < page.lines.size(); ++i) {
        if (last.contains(page.paragraph[i]))
            next[last[page.paragraph[i]]] = i;
        last[page.paragraph[i]] = i;
    }
    return next;
}

int features(const QString& truth, const QString& out_path)
{
    QFile out(out_path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream s(&out);
    // Nine significant digits bring a float back from its text unchanged.
    s.setRealNumberPrecision(9);
    qint64 rows = 0, links = 0;
    for (const Page& page : read_pages(truth)) {
        const QList<int> next = next_in_paragraph(page);
        for (const LinkCandidate& c : build_link_candidates(page.lines)) {
            const bool link = next[c.upper] == c.lower;
            s << (link ? 1 : 0);
            for (const float f : c.features)
                s << ',' << f;
            s << '\n';
            ++rows;
            links += link ? 1 : 0;
        }
    }
    std::printf("%lld candidates, %lld links\n", static_cast<long long>(rows), static_cast<long long>(links));
    return 0;
}

// Paragraphs as sets of lines, so that order inside a paragraph does not count.
QSet<QList<int>> truth_paragraphs(const Page& page)
{
    QMap<int, QList<int>> by_id;
    // Walking i upwards leaves each list in ascending order, the form recovered() sorts its groups
    // into before it looks them up.
    for (int i = 0; i < page.lines.size(); ++i)
        by_id[page.paragraph[i]].push_back(i);
    QSet<QList<int>> out;
    for (const QList<int>& p : by_id) {
        // A paragraph beyond 30 lines comes out in runs; compare the runs.
        for (qsizetype at = 0; at < p.size(); at += MAX_PARAGRAPH_LINES)
            out.insert(p.mid(at, MAX_PARAGRAPH_LINES));
    }
    return out;
}

// The share of the true paragraphs that the grouping returns exactly; a partial match earns
// nothing. If the truth is {0, 1} and {2} and the grouping gives {0}, {1} and {2}, one of two is
// found: 0.5.
double recovered(const Page& page, const LinkScorer& scorer)
{
    const QSet<QList<int>> truth = truth_paragraphs(page);
    int hits = 0;
    for (QList<int> p : group_lines_into_paragraphs(page.lines, scorer)) {
        // Lists compare and hash by order, so an unsorted group would miss its match in the set.
        // The loop takes each group by value to sort it here.
        std::sort(p.begin(), p.end());
        hits += truth.contains(p) ? 1 : 0;
    }
    return truth.isEmpty() ? 1.0 : double(hits) / double(truth.size());
}

// With an empty trees_path only the rule is scored. A path that was given but cannot be read or
// parsed ends the run before any page is scored.
int evaluate(const QString& truth, const QString& trees_path)
{
    std::optional<velqa::text_table::TreeEnsemble> trees;
    if (!trees_path.isEmpty()) {
        QFile file(trees_path);
        if (file.open(QIODevice::ReadOnly))
            trees = velqa::text_table::TreeEnsemble::parse(file.readAll(), PARAGRAPH_LINK_FEATURES);
        if (!trees) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(trees_path));
            return 1;
        }
    }
    const LinkScorer rule = [](std::span<const float, PARAGRAPH_LINK_FEATURES> f) { return paragraph_link_rule(f); };
    // Dereferences trees unchecked, so it may be called only while trees holds a value; the loop
    // below tests that before each use.
    const LinkScorer trained = [&](std::span<const float, PARAGRAPH_LINK_FEATURES> f) { return trees->evaluate(f); };
    QMap<QString, std::pair<double, double>> sums;
    QMap<QString, int> counts;
    for (const Page& page : read_pages(truth)) {
        // Each page adds to its own set and to the total. The figures are means over pages, so a
        // page of two paragraphs weighs as much as a page of twenty.
        for (const QString& set : {page.set, QStringLiteral("all")}) {
            sums[set].first += recovered(page, rule);
            sums[set].second += trees ? recovered(page, trained) : 0;
            counts[set] += 1;
        }
    }
    std::printf("%-10s %6s %8s %8s\n", "set", "pages", "rule", "trees");
    for (auto it = sums.begin(); it != sums.end(); ++it) {
        const double n = counts[it.key()];
        std::printf("%-10s %6d %7.1f%% ", qPrintable(it.key()), counts[it.key()], 100 * it->first / n);
        if (trees)
            std::printf("%7.1f%%\n", 100 * it->second / n);
        else
            std::printf("%8s\n", "-");
    }
    return 0;
}

// Pages stacked under each other until there are `count` lines: one tall page.
QList<RecognisedLine> stacked_lines(const QList<Page>& pages, int count)
{
    QList<RecognisedLine> lines;
    double top = 0;
    while (lines.size() < count && !pages.isEmpty()) {
        for (const Page& page : pages) {
            double bottom = 0;
            for (const RecognisedLine& line : page.lines) {
                // Leaves only this page's loop; the pages after it then add nothing, and the outer
                // condition ends the stacking at exactly count lines.
                if (lines.size() == count)
                    break;
                lines.push_back({line.first, line.second.translated(0, top)});
                bottom = std::max(bottom, line.second.bottom());
            }
            // The next page starts 40 below the lowest line of this one: a first page ending at
            // 800 shifts the second down by 840, so pages do not overlap.
            top += bottom + 40;
        }
    }
    return lines;
}

template <class Work> double median_ms(Work work)
{
    std::vector<double> times;
    for (int round = 0; round < 7; ++round) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // Seven rounds leave a true middle value at index 3, so a single slow round does not move the
    // figure.
    return times[times.size() / 2];
}

int time_grouping(const QString& truth, int count)
{
    // Read and stacked before the clock starts, so file access and JSON parsing stay out of both
    // figures.
    const QList<RecognisedLine> lines = stacked_lines(read_pages(truth), count);
    qsizetype paragraphs = 0;
    const double grouping = median_ms([&] { paragraphs = group_lines_into_paragraphs(lines).size(); });
    const double sorting = median_ms([&] {
        // The copy shares its data until the non-const begin() detaches it. Every round therefore
        // sorts the original order, and the floor includes copying the list.
        QList<RecognisedLine> sorted = lines;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const RecognisedLine& a, const RecognisedLine& b) { return a.second.y() < b.second.y(); });
    });
    std::printf("%lld lines, %lld paragraphs: grouping %.2f ms (median of 7), floor (sorting by top) %.3f ms\n",
                static_cast<long long>(lines.size()), static_cast<long long>(paragraphs), grouping, sorting);
    return 0;
}

} // namespace

// Exits with 2 when the mode or its number of arguments does not fit, and with 1 when the CSV
// cannot be opened or the trees cannot be loaded.
int main(int argc, char** argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == "features" && argc == 4)
        return features(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (mode == "evaluate" && (argc == 3 || argc == 4))
        return evaluate(QString::fromLocal8Bit(argv[2]), argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString());
    if (mode == "time" && argc == 4)
        return time_grouping(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toInt());
    std::fprintf(stderr, "usage: paragraph_truth_bench features TRUTH_DIR OUT_CSV\n"
                         "       paragraph_truth_bench evaluate TRUTH_DIR [TREES]\n"
                         "       paragraph_truth_bench time TRUTH_DIR LINES\n");
    return 2;
}
