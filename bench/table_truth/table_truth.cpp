// The table builder on the rendered ground truth of tools/table_truth/generate.py: the text runs'
// boxes stand in for recognised lines.
//   table_truth_bench features <truth dir> <out dir> [trees dir]   one CSV per decision: label, features
//   table_truth_bench score <truth dir> [trees dir]                exact-grid share per set
//   table_truth_bench score-ocr <truth dir> <models dir> [trees dir] the same through PP-OCR
// Without a trees dir the builder decides by its rules.
#include "ocr/model_locations.h"
#include "ocr/ocr_manager.h"
#include "recognition/text_table/build_table.h"
#include "tests/recognition/text_table/rendered_truth.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cstdio>
#include <map>
#include <optional>

using namespace velqa::text_table;
using velqa::test::Truth;
using velqa::test::TruthCell;

namespace {

TableModels models_from(const QString& dir)
{
    TableModels m;
    if (dir.isEmpty())
        return m;
    auto read = [&](const char* name, int features) {
        QFile f(QDir(dir).filePath(QString::fromLatin1(name)));
        if (!f.open(QIODevice::ReadOnly))
            return TreeEnsemble{};
        return TreeEnsemble::parse(f.readAll(), features).value_or(TreeEnsemble{});
    };
    m.row_pair = read("row_pair.trees", TableModels::ROW_PAIR_FEATURES);
    m.row_membership = read("row_membership.trees", TableModels::ROW_MEMBERSHIP_FEATURES);
    m.caption_line = read("caption_line.trees", TableModels::CAPTION_LINE_FEATURES);
    return m;
}

// Where a box lies in the truth: a body cell's rows, or -1 for the caption, -2 for the note,
// -3 for nothing.
struct Place {
    int kind; // 0 body, -1 caption, -2 note, -3 none
    int row0, row1;
};

Place place_of(const Truth& t, const QRectF& box)
{
    const QPointF c = box.center();
    for (const TruthCell& cell : t.cells) {
        if (cell.rect.contains(c))
            return {0, cell.row, cell.row + cell.row_span - 1};
    }
    if (t.caption && t.caption->contains(c))
        return {-1, 0, 0};
    if (t.note && t.note->contains(c))
        return {-2, 0, 0};
    return {-3, 0, 0};
}

// The label of one decision: one table row; in the body; a caption or note line.
int label_of(const Truth& t, const TableDecision& d)
{
    if (d.kind == TableDecision::Kind::row_pair) {
        int lo = -1000000, hi = 1000000;
        for (const QList<QRectF>& row : d.rows) {
            for (const QRectF& box : row) {
                const Place p = place_of(t, box);
                if (p.kind != 0)
                    return 0;
                lo = std::max(lo, p.row0);
                hi = std::min(hi, p.row1);
            }
        }
        return lo <= hi ? 1 : 0;
    }
    int body = 0, around = 0;
    for (const QRectF& box : d.rows.front()) {
        const int kind = place_of(t, box).kind;
        body += kind == 0 ? 1 : 0;
        around += kind == -1 || kind == -2 ? 1 : 0;
    }
    const int n = int(d.rows.front().size());
    return d.kind == TableDecision::Kind::row_membership ? (2 * body > n ? 1 : 0) : (2 * around > n ? 1 : 0);
}

QStringList truth_files(const QString& dir)
{
    return QDir(dir).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
}

int features(const QString& dir, const QString& out, const QString& trees)
{
    QDir().mkpath(out);
    std::map<TableDecision::Kind, FILE*> files = {
        {TableDecision::Kind::row_pair, std::fopen(qPrintable(QDir(out).filePath("row_pair.csv")), "w")},
        {TableDecision::Kind::row_membership, std::fopen(qPrintable(QDir(out).filePath("row_membership.csv")), "w")},
        {TableDecision::Kind::caption_line, std::fopen(qPrintable(QDir(out).filePath("caption_line.csv")), "w")}};
    for (const QString& file : truth_files(dir)) {
        const Truth t = velqa::test::load_truth(dir, file);
        TableModels models = models_from(trees);
        // Without a line table the search for captions would stop at the first line; a line
        // model that takes every line lets it see all the lines it may look at.
        if (models.caption_line.empty())
            models.caption_line = TreeEnsemble{1.0, {-1}, {}, {0.0}};
        models.record = [&](const TableDecision& d) {
            FILE* f = files[d.kind];
            std::fprintf(f, "%d", label_of(t, d));
            for (const float v : d.features)
                std::fprintf(f, ",%.9g", double(v));
            std::fprintf(f, "\n");
        };
        (void)build_table(t.image, t.lines, models);
    }
    for (auto& [kind, f] : files)
        std::fclose(f);
    return 0;
}

// Recognised lines instead of the rendered runs: what the program meets.
QList<SourceLine> recognised_lines(const QImage& image)
{
    return source_lines_from_ocr(velqa::OCRManager::recognize(image, nullptr).lines);
}

int score(const QString& dir, const QString& trees, bool through_ocr)
{
    const TableModels models = models_from(trees);
    std::map<QString, std::pair<int, int>> per_set;
    for (const QString& file : truth_files(dir)) {
        const Truth t = velqa::test::load_truth(dir, file);
        auto& [hits, all] = per_set[t.set];
        const QList<SourceLine> lines = through_ocr ? recognised_lines(t.image) : t.lines;
        hits += velqa::test::matches_truth(t, build_table(t.image, lines, models)) ? 1 : 0;
        ++all;
    }
    std::printf("set\texact\ttables\tshare\n");
    for (const auto& [set, counts] : per_set)
        std::printf("%s\t%d\t%d\t%.1f%%\n", qPrintable(set), counts.first, counts.second,
                    100.0 * counts.first / std::max(1, counts.second));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() >= 4 && a[1] == QLatin1String("features"))
        return features(a[2], a[3], a.value(4));
    if (a.size() >= 3 && a[1] == QLatin1String("score"))
        return score(a[2], a.value(3), false);
    if (a.size() >= 4 && a[1] == QLatin1String("score-ocr")) {
        velqa::set_models_dir_override(a[3]);
        velqa::set_ppocr_model(QStringLiteral("ppocr-v4-chinese"));
        if (!velqa::set_ocr_engine(QStringLiteral("ppocr_rust")) || !velqa::warm_up_ocr({}))
            return 3;
        return score(a[2], a.value(4), true);
    }
    std::fprintf(
        stderr, "usage: table_truth_bench features <truth dir> <out dir> [trees dir] | score <truth dir> [trees dir] | "
                "score-ocr <truth dir> <models dir> [trees dir]\n");
    return 2;
}
