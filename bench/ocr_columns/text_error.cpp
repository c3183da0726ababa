#include "bench/ocr_columns/text_error.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace velqa::bench {

QString squeezed(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s+")));
}

qsizetype edit_distance(const QString& text, const QString& truth)
{
    std::vector<qsizetype> row(truth.size() + 1);
    for (qsizetype j = 0; j <= truth.size(); ++j)
        row[j] = j;
    for (qsizetype i = 1; i <= text.size(); ++i) {
        qsizetype diagonal = row[0];
        row[0] = i;
        for (qsizetype j = 1; j <= truth.size(); ++j) {
            const qsizetype above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (text[i - 1] == truth[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[truth.size()];
}

double character_error(const QString& text, const QString& truth)
{
    return truth.isEmpty() ? 0.0 : double(edit_distance(text, truth)) / double(truth.size());
}

} // namespace velqa::bench
