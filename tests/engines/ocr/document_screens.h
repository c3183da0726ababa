// The document screenshots that the OCR benchmark times and the results test pins down: mixed
// Chinese and English lines, one a row, on a light background, at 1920×1080 and 3840×2160.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

namespace velqa::test {

struct DocumentScreen {
    QString name;      // "screen_1920x1080"
    QImage image;      // Format_RGB888
    QStringList truth; // the drawn lines, top to bottom
};

std::vector<DocumentScreen> render_document_screens();

} // namespace velqa::test
