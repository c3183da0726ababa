#include "tests/ocr/ocr_test_support.h"

#include "tests/engines/ocr/text_image.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>

namespace velqa::test {

QString installed_models_dir()
{
    return QDir(binary_dir()).filePath("models");
}

TestService::TestService(ServiceSetup setup)
{
    locator_ = std::make_unique<OneOcrLocator>([found = setup.oneocr] { return found; });
    OCRManager::Environment env;
    env.ocr_engine_setting = [s = setup.engine_setting] { return s; };
    env.ppocr_model_setting = [s = setup.model_setting] { return s; };
    env.locator = locator_.get();
    env.make_oneocr = setup.make_oneocr;
    manager_ = std::make_unique<OCRManager>(std::move(env));
}

TestService::~TestService()
{
    // Calls the service posted to the GUI thread must run before it goes.
    QCoreApplication::processEvents();
    manager_.reset();
}

QImage render_page(const QStringList& lines, int width, int height, int pixel_size)
{
    return render_text_lines(lines, width, height, pixel_size, 40);
}

QImage rotate_page(const QImage& page, double degrees)
{
    QImage out(page.size(), QImage::Format_RGB888);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(page.width() / 2.0, page.height() / 2.0);
    painter.rotate(degrees);
    painter.translate(-page.width() / 2.0, -page.height() / 2.0);
    painter.drawImage(0, 0, page);
    return out;
}

QStringList row_texts(const OcrResult& result)
{
    QStringList texts;
    for (const OcrTextLine& row : ocr_text_lines(result))
        texts.append(row.text);
    return texts;
}

QStringList without_spaces(QStringList texts)
{
    for (QString& t : texts)
        t.remove(QLatin1Char(' '));
    return texts;
}

} // namespace velqa::test
