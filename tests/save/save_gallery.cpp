// Renders the save dialog (compare mode on a lossy format, and a lossless format with a warning),
// the tag-name prompt and the upload target dialog in the light and the dark theme at 100 % and
// 150 %, one picture each: save_gallery <folder>.
#include "../ui/memory_kit_settings.h"

#include "save/path_tag_name_dialog.h"
#include "save/save_image_dialog.h"
#include "save/save_preview_view.h"
#include "save/upload/upload_target_dialog.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/gallery_page.h"
#include "ui/color_text.h"
#include "ui/kit/segmented_widget.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

using namespace velqa;

namespace {

// Draws one picture in memory, hands it to real dialogs, grabs each window once its events have
// been worked off, and lays the grabs out on a page. main sets up the application, a temporary
// settings file and the theme and scale managers before the first dialog exists. For each pair of
// theme and scale it sets both and then calls render_all, which builds the dialogs anew, so none
// carries over the look of an earlier page.
QImage sample_picture()
{
    QImage image(900, 560, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 560);
    sky.setColorAt(0, QColor("#5B8DB8"));
    sky.setColorAt(1, QColor("#F2D6A2"));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor("#35506B"));
    painter.setPen(Qt::NoPen);
    // The ellipse runs from y 340 to 700 and to x 1060, so the picture's edges cut it into a hill.
    painter.drawEllipse(QPoint(640, 520), 420, 180);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(42);
    painter.setFont(font);
    painter.drawText(QRect(40, 40, 800, 80), Qt::AlignLeft, QStringLiteral("Quarterly report 2026"));
    return image;
}

// Runs the event loop for a fixed 300 ms so that layout and painting are done before the grab. The
// widget is hidden again, so earlier windows do not stay on screen behind later ones.
QImage grab_shown(QWidget* widget)
{
    widget->show();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QImage image = widget->grab().toImage();
    widget->hide();
    return image;
}

// Lets the dialog's background estimate arrive.
void settle(SaveImageDialog& dialog)
{
    // Compares with the dialog's own waiting text; if that wording changes, the loop ends at once
    // and the page may show an unfinished estimate. After 10 seconds it gives up and the dialog is
    // pictured as it stands.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000 && dialog.size_value()->text() == QLatin1String("Estimating..."))
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

QList<velqa::test::GalleryShot> render_all(ToolSettingsManager* settings)
{
    QList<velqa::test::GalleryShot> shots;
    const QImage picture = sample_picture();
    {
        // Each save dialog lives in its own block and is gone before the next one is built on the
        // same settings.
        SaveImageDialog dialog(picture, QStringLiteral("report"), settings);
        dialog.format_box()->setCurrentIndex(dialog.format_box()->findData(QStringLiteral("JPG")));
        dialog.view_mode_switch()->setCurrentItem(QStringLiteral("split"));
        dialog.show();
        settle(dialog);
        shots.append({QStringLiteral("Save dialog: JPG, compare"), grab_shown(&dialog)});
    }
    {
        // "con" is a device name on Windows, which brings up the name warning.
        SaveImageDialog dialog(picture, QStringLiteral("con"), settings);
        dialog.format_box()->setCurrentIndex(dialog.format_box()->findData(QStringLiteral("PNG")));
        dialog.show();
        settle(dialog);
        shots.append({QStringLiteral("Save dialog: PNG, reserved name"), grab_shown(&dialog)});
    }
    PathTagNameDialog name(QStringLiteral("Screenshots"));
    shots.append({QStringLiteral("Tag name"), grab_shown(&name)});
    upload::Target target;
    target.id = QStringLiteral("gallery");
    target.name = QStringLiteral("Team bucket");
    target.endpoint = QStringLiteral("https://s3.eu-central-1.amazonaws.com");
    target.region = QStringLiteral("eu-central-1");
    target.bucket = QStringLiteral("team-shots");
    target.access_key_id = QStringLiteral("AKIAEXAMPLE");
    target.secret_access_key = QStringLiteral("secret");
    target.path_prefix = QStringLiteral("shots/{yyyy}/{MM}");
    target.addressing = upload::Addressing::VirtualHosted;
    UploadTargetDialog edit(target, {}, false);
    shots.append({QStringLiteral("Edit Upload Target"), grab_shown(&edit)});
    // The check runs on an empty target before the grab, so the picture shows the form as a
    // refused save leaves it.
    UploadTargetDialog add(upload::Target{}, {}, true);
    add.validate_fields();
    shots.append({QStringLiteral("Add Upload Target, saved empty"), grab_shown(&add)});
    return shots;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("save_gallery");
    QDir().mkpath(folder);
    QTemporaryDir sandbox;
    QSettings store(sandbox.path() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    ToolSettingsManager settings(&store, nullptr);
    // The last folder is also the path of the "Work" tag below, so the dialog opens in a folder
    // that has a tag.
    settings.set_value(QStringLiteral("save_dialog_last_dir"), sandbox.path());
    settings.set_value(QStringLiteral("save_dialog_path_tags"),
                       QStringList{QStringLiteral("Desktop|/home/user/Desktop"),
                                   QStringLiteral("Work|") + sandbox.path(),
                                   QStringLiteral("Reports|/srv/reports/2026")});
    // Handed to the theme manager by pointer, so it lives in main beyond the last page.
    test::MemoryKitSettings kit;
    UIThemeManager::instance()->init(&kit, &app);
    DialogScaleManager::instance()->init(nullptr);
    for (const char* theme : {"light", "dark"}) {
        UIThemeManager::instance()->set_mode(theme, false);
        for (int percent : {100, 150}) {
            // Both managers get the same percentage before render_all runs, since the dialogs are
            // built inside that call.
            UIScaleManager::instance()->set_percent(percent);
            DialogScaleManager::instance()->set_percent(percent);
            // The single % at the end is no place marker for arg and stays in the title as the
            // percent sign.
            const QImage page = velqa::test::compose_gallery_page(
                QStringLiteral("Save gallery: %1, %2 %").arg(theme).arg(percent), render_all(&settings));
            // For the light theme at 150 % this gives save_light_150.png in the folder.
            const QString file =
                QStringLiteral("%1/save_%2_%3.png").arg(folder, QString::fromLatin1(theme)).arg(percent);
            page.save(file);
            std::printf("%s\n", qPrintable(file));
        }
    }
    return 0;
}
