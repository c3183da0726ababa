// What the OCR service tests share: the installed models, a service that reads fixed settings
// and finds no system OCR component, and rendered test pages.
#pragma once

#include "ocr/ocr_manager.h"
#include "tests/support/print_qstring.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

namespace velqa::test {

// The models folder the set-up installed beside the test programs.
QString installed_models_dir();

struct ServiceSetup {
    QString engine_setting = QStringLiteral("auto");
    QString model_setting;
    std::optional<OneOcrLocation> oneocr; // what the package lookup finds
    std::function<std::unique_ptr<OneOcrEngine>(const OneOcrLocation&)> make_oneocr;
};

// A fresh service over its own location cache (kept alive with the service).
class TestService {
  public:
    explicit TestService(ServiceSetup setup = {});
    ~TestService();
    OCRManager& operator*() { return *manager_; }
    OCRManager* operator->() { return manager_.get(); }

  private:
    std::unique_ptr<OneOcrLocator> locator_;
    std::unique_ptr<OCRManager> manager_;
};

// Black text lines on white, one below the other.
QImage render_page(const QStringList& lines, int width, int height, int pixel_size);
// The page turned by degrees about its centre on a white background.
QImage rotate_page(const QImage& page, double degrees);
QStringList row_texts(const OcrResult& result);
// The texts without their spaces: the Chinese PP-OCR models read English words but not always
// the gaps between them.
QStringList without_spaces(QStringList texts);

} // namespace velqa::test
