// The capture editor's parts without a desktop: the selection export and its hooks, the mask
// and selection overlays, the clipboard bytes, the selection gate, the delivery queue, the
// finishing actions and the window's one end of session.
#include "canvas/canvas_view.h"
#include "canvas/items/drawing_item_mixin.h"
#include "canvas/mask_overlay_widget.h"
#include "canvas/selection_item.h"
#include "canvas/selection_model.h"
#include "save/save_image_dialog.h"
#include "screenshot/action_tools.h"
#include "screenshot/capture_hand_over.h"
#include "screenshot/clipboard_payload.h"
#include "screenshot/export_service.h"
#include "screenshot/image_delivery.h"
#include "screenshot/initial_selection_gate.h"
#include "screenshot/screenshot_window.h"
#include "screenshot/selection_overlay_widget.h"
#include "settings/tool_settings_manager.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/screenshot/position_picture.h"
#include "tests/support/wait_until.h"
#include "ui/kit/inputs.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGraphicsRectItem>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

namespace velqa::test {
namespace {

std::unique_ptr<CanvasScene> picture_scene(QSize size = {200, 100})
{
    settings_store();
    return std::make_unique<CanvasScene>(position_picture(size), QRectF(QPointF(0, 0), size), true);
}

QGraphicsRectItem* add_annotation(CanvasScene& scene, const QRectF& rect)
{
    auto* item = new QGraphicsRectItem(rect);
    item->setBrush(Qt::blue);
    item->setPen(Qt::NoPen);
    item->setZValue(5);
    scene.addItem(item);
    return item;
}

TEST(ExportService, SizesOfTheExportedImage)
{
    auto scene = picture_scene();
    ExportService service(scene.get());
    int hook_runs = 0;
    service.add_export_hook([&](const QImage& image, const QRectF&) {
        ++hook_runs;
        return image;
    });
    for (const QRectF& empty : {QRectF(0, 0, 0, 0), QRectF(10, 10, -5, 5), QRectF(10, 10, 5, 0)}) {
        EXPECT_TRUE(service.render_selection(empty).isNull());
        EXPECT_TRUE(service.render_background(empty).isNull());
    }
    EXPECT_EQ(hook_runs, 0);
    EXPECT_EQ(service.render_selection({3, 3, 0.4, 0.4}).size(), QSize(1, 1));
    EXPECT_EQ(service.render_selection({0, 0, 10.6, 5.2}).size(), QSize(10, 5));

    // One pixel per scene unit: the export is exactly the picture's pixels.
    const QImage part = service.render_selection({30, 20, 40, 10});
    EXPECT_EQ(part.convertToFormat(QImage::Format_RGB32), position_picture({200, 100}).copy(30, 20, 40, 10));
    // Past the scene the export stays transparent.
    const QImage beyond = service.render_selection({190, 0, 20, 10});
    EXPECT_EQ(qAlpha(beyond.pixel(15, 5)), 0);
    EXPECT_EQ(qAlpha(beyond.pixel(5, 5)), 255);
}

TEST(ExportService, HooksRunInOrderAndRemovalKeepsTheRest)
{
    auto scene = picture_scene();
    ExportService service(scene.get());
    QImage seen_by_second;
    const int first = service.add_export_hook([](const QImage& image, const QRectF&) {
        QImage marked = image;
        marked.setPixel(0, 0, qRgb(1, 2, 3));
        return marked;
    });
    const int second = service.add_export_hook([&](const QImage& image, const QRectF& source) {
        EXPECT_EQ(source, QRectF(10, 10, 20, 20));
        seen_by_second = image;
        return image.scaled(5, 5);
    });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(service.render_selection({10, 10, 20, 20}).size(), QSize(5, 5));
    EXPECT_EQ(seen_by_second.pixel(0, 0), qRgb(1, 2, 3));

    service.remove_export_hook(first);
    service.remove_export_hook(99);
    service.render_selection({10, 10, 20, 20});
    EXPECT_EQ(seen_by_second.pixel(0, 0), qRgb(10, 10, 77));
    EXPECT_EQ(service.add_export_hook([](const QImage& i, const QRectF&) { return i; }), 3); // never reused
}

TEST(ExportService, BackgroundLeavesAnnotationsOutAndRestoresThem)
{
    auto scene = picture_scene();
    ExportService service(scene.get());
    QGraphicsRectItem* shown = add_annotation(*scene, {0, 0, 50, 50});
    QGraphicsRectItem* hidden = add_annotation(*scene, {50, 0, 50, 50});
    hidden->hide();

    EXPECT_EQ(service.render_selection({0, 0, 10, 10}).pixel(5, 5), qRgb(0, 0, 255));
    const QImage plain = service.render_background({0, 0, 100, 50});
    EXPECT_EQ(plain.pixel(5, 5), qRgb(5, 5, 77));
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(hidden->isVisible());
}

TEST(MaskOverlay, HoleInWidgetCoordinatesAndTheBandsAroundIt)
{
    QWidget window;
    window.setGeometry(-1920, 0, 400, 200);
    SelectionModel model;
    MaskOverlayWidget mask(&window, &model);
    mask.setGeometry(0, 0, 400, 200);
    EXPECT_EQ(mask.scene_to_widget({-1800, 10, 100.9, 50.9}), QRect(QPoint(120, 10), QPoint(219, 59)));
    MaskOverlayWidget loose(nullptr, nullptr);
    EXPECT_EQ(loose.scene_to_widget({1.5, 2.5, 3, 3}), QRectF(1.5, 2.5, 3, 3).toAlignedRect());

    const QColor dim = mask.mask_color();
    auto render = [&] {
        QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        mask.render(&image);
        return image;
    };
    // No selection: all dimmed, no hole remembered.
    QImage all = render();
    EXPECT_EQ(all.pixelColor(200, 100).alpha(), dim.alpha());
    EXPECT_FALSE(mask.last_hole().isValid());

    // A hole touching the left edge: no left band, the hole is clear.
    model.set_rect({-1920, 50, 100, 50});
    QImage holed = render();
    EXPECT_EQ(holed.pixelColor(0, 60).alpha(), 0);
    EXPECT_EQ(holed.pixelColor(99, 99).alpha(), 0);
    EXPECT_EQ(holed.pixelColor(100, 60).alpha(), dim.alpha());
    EXPECT_EQ(holed.pixelColor(50, 49).alpha(), dim.alpha());
    EXPECT_EQ(holed.pixelColor(50, 100).alpha(), dim.alpha());
    EXPECT_EQ(mask.last_hole(), QRect(0, 50, 100, 50));
}

TEST(MaskOverlay, PaintHooksRunAfterTheMaskWithGrowingIds)
{
    SelectionModel model;
    MaskOverlayWidget mask(nullptr, &model);
    mask.resize(50, 50);
    QStringList calls;
    const int a = mask.add_paint_hook([&](QPaintEvent*) { calls << "a"; });
    const int b = mask.add_paint_hook([&](QPaintEvent*) { calls << "b"; });
    mask.remove_paint_hook(a);
    const int c = mask.add_paint_hook([&](QPaintEvent*) { calls << "c"; });
    EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({1, 2, 3}));
    QImage image(50, 50, QImage::Format_ARGB32_Premultiplied);
    mask.render(&image);
    EXPECT_EQ(calls, QStringList({"b", "c"}));
}

TEST(MaskOverlay, CrosshairIsDrawnAcrossTheWholeWidget)
{
    MaskOverlayWidget mask(nullptr, nullptr);
    mask.resize(60, 40);
    mask.set_crosshair_pos(QPoint(10, 20));
    QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    mask.render(&image);
    EXPECT_GT(image.pixelColor(59, 20).red(), 200); // the white line over the mask
    EXPECT_GT(image.pixelColor(10, 0).red(), 200);
    EXPECT_LT(image.pixelColor(30, 30).red(), 10);
    mask.set_crosshair_pos(std::nullopt);
    EXPECT_FALSE(mask.crosshair_pos().has_value());
}

TEST(SelectionOverlay, RepaintsTheOldAreaUntilAPaintCoveredIt)
{
    auto scene = picture_scene({400, 300});
    SelectionModel* model = scene->selection_model();
    SelectionOverlayWidget overlay(nullptr, scene->selection_item(), model);
    overlay.resize(400, 300);
    scene->confirm_selection({100, 100, 100, 100});
    const QRect big = overlay.item_rect();
    EXPECT_EQ(big, QRect(89, 89, 122, 122)); // reach 8, grown by 3

    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    overlay.render(&image);
    EXPECT_EQ(overlay.last_painted(), big);
    EXPECT_GT(image.pixelColor(150, 100).alpha(), 0); // the frame is drawn

    model->set_rect({100, 100, 20, 20});
    // A paint of only the new, smaller area keeps the old one owed.
    overlay.render(&image, QPoint(), QRegion(overlay.item_rect()));
    EXPECT_EQ(overlay.last_painted(), big);
    overlay.render(&image);
    EXPECT_EQ(overlay.last_painted(), overlay.item_rect());
}

TEST(ClipboardPayload, DibV5HeaderAndBottomUpRows)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(1, 2, 3));
    image.setPixel(1, 0, qRgb(4, 5, 6));
    image.setPixel(0, 1, qRgb(7, 8, 9));
    image.setPixel(1, 1, qRgb(10, 11, 12));
    const QByteArray dib = dibv5_bytes(image);
    ASSERT_EQ(dib.size(), 124 + 16);
    auto u32 = [&](int at) { return qFromLittleEndian<quint32>(dib.constData() + at); };
    EXPECT_EQ(u32(0), 124u);
    EXPECT_EQ(u32(4), 2u);
    EXPECT_EQ(u32(8), 2u);
    EXPECT_EQ(qFromLittleEndian<quint16>(dib.constData() + 12), 1);
    EXPECT_EQ(qFromLittleEndian<quint16>(dib.constData() + 14), 32);
    EXPECT_EQ(u32(16), 3u);
    EXPECT_EQ(u32(20), 16u);
    EXPECT_EQ(u32(40), 0x00FF0000u);
    EXPECT_EQ(u32(52), 0xFF000000u);
    EXPECT_EQ(u32(56), 0x73524742u);
    EXPECT_EQ(u32(108), 4u);
    // The last row first, each pixel B, G, R, A.
    EXPECT_EQ(dib.mid(124, 8), QByteArray("\x09\x08\x07\xff\x0c\x0b\x0a\xff", 8));
    EXPECT_EQ(dib.mid(132, 4), QByteArray("\x03\x02\x01\xff", 4));

    const QByteArray one = dibv5_bytes(position_picture({1, 1}));
    EXPECT_EQ(one.size(), 128);
    const QByteArray bmp = bmp_file_bytes(one);
    EXPECT_TRUE(bmp.startsWith("BM"));
    EXPECT_EQ(bmp.mid(14), one);
    EXPECT_EQ(QImage::fromData(bmp, "BMP").pixel(0, 0), qRgb(0, 0, 77));
}

TEST(ClipboardPayload, FormatsWithAndWithoutAFile)
{
    const QImage image = position_picture({3, 2});
    auto types = [](const QList<ClipboardPayload>& list) {
        QStringList out;
        for (const auto& p : list)
            out << p.mime_type;
        return out;
    };
    EXPECT_EQ(types(clipboard_payloads(image, {})), QStringList({"image/png", "image/bmp"}));
    const auto with_file = clipboard_payloads(image, QStringLiteral("/tmp/a b.png"));
    EXPECT_EQ(types(with_file),
              QStringList({"image/png", "image/bmp", "text/uri-list", "x-special/gnome-copied-files"}));
    EXPECT_EQ(with_file[2].data, QByteArray("file:///tmp/a%20b.png\r\n"));
    EXPECT_EQ(with_file[3].data, QByteArray("copy\nfile:///tmp/a%20b.png"));
    EXPECT_EQ(QImage::fromData(with_file[0].data, "PNG").convertToFormat(QImage::Format_RGB32), image);
}

TEST(InitialSelectionGate, ReadyAtOnceWithoutSmartSelectionAndNeverForAGoneView)
{
    auto scene = picture_scene();
    auto* view = new CanvasView(scene.get());
    QObject parent;
    InitialSelectionGate gate(&parent);
    QSignalSpy ready(&gate, &InitialSelectionGate::ready);
    gate.arm(view);
    ASSERT_EQ(ready.count(), 1); // during arm itself
    EXPECT_EQ(ready[0][0].value<CanvasView*>(), view);
    EXPECT_FALSE(gate.is_armed());

    gate.arm(view);
    ready.clear();
    gate.stop();
    delete view;
    gate.arm(nullptr);
    ASSERT_TRUE(gate.is_armed());
    ASSERT_TRUE(wait_until([&] { return !gate.is_armed(); })); // its deadline has fired
    EXPECT_EQ(ready.count(), 0);
}

TEST(ImageDelivery, QueueIdleAfterEveryWriteAndTheClipboardHoldsTheLast)
{
    EXPECT_TRUE(wait_for_clipboard_writes(0.0)); // nothing ever queued
    const QImage first = position_picture({4, 3});
    const QImage second = position_picture({5, 6});
    auto a = deliver_image_async(first, true);
    auto b = deliver_image_async(second, true);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(wait_for_clipboard_writes(5.0));
    EXPECT_EQ(a->pending_parts(), 0);
    EXPECT_EQ(b->pending_parts(), 0);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(QImage::fromData(data->data("image/png"), "PNG").convertToFormat(QImage::Format_RGB32), second);
    EXPECT_EQ(QImage::fromData(data->data("image/bmp"), "BMP").convertToFormat(QImage::Format_RGB32), second);
}

TEST(ImageDelivery, NothingToDeliverAndUnknownKinds)
{
    EXPECT_EQ(deliver_image_async(QImage(), true), nullptr);
    EXPECT_EQ(deliver_image_async(position_picture({2, 2}), false), nullptr);
    EXPECT_THROW(deliver_capture(position_picture({2, 2}), settings_store(), true, QStringLiteral("recording")),
                 std::invalid_argument);
    QTemporaryDir folder;
    settings_store()->set_save_path_override(folder.path());
    std::shared_ptr<Delivery> saved;
    EXPECT_NO_THROW(saved =
                        deliver_capture(position_picture({2, 2}), settings_store(), true, QStringLiteral("recording")));
    settings_store()->set_save_path_override({});
    ASSERT_TRUE(saved);
    EXPECT_TRUE(wait_until([&] { return saved->wait(0); }, 5000));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1) << "the command line's folder always saves";
    EXPECT_TRUE(wait_for_clipboard_writes(5.0));
}

TEST(ImageDelivery, SavingFollowsTheKindsSwitchAndPinsGoIntoTheirSubfolder)
{
    QTemporaryDir folder;
    ToolSettingsManager* settings = settings_store();
    settings->set_value(QStringLiteral("screenshot_save_path"), folder.path());
    const struct {
        const char* kind;
        bool capture_switch;
        bool pin_switch;
        bool copy;
        const char* saved_into; // null: nothing saved
    } cases[] = {
        {"capture", true, false, true, ""},   {"capture", false, true, true, nullptr},
        {"pin", false, true, true, "pinned"}, {"pin", true, false, true, nullptr},
        {"capture", true, false, false, ""}, // save only, as the upload does
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
        settings->set_value(QStringLiteral("screenshot_save_enabled"), c.capture_switch);
        settings->set_value(QStringLiteral("screenshot_pin_save_enabled"), c.pin_switch);
        const QImage image = position_picture({6, 4});
        std::shared_ptr<Delivery> delivery = deliver_capture(image, settings, c.copy, QString::fromLatin1(c.kind));
        if (!c.saved_into && !c.copy) {
            EXPECT_FALSE(delivery);
            continue;
        }
        ASSERT_TRUE(delivery);
        EXPECT_TRUE(wait_until([&] { return delivery->wait(0); }, 5000));
        const QDir target(QDir(folder.path()).filePath(QString::fromLatin1(c.saved_into ? c.saved_into : "")));
        const QStringList files = target.entryList({QStringLiteral("*.png")}, QDir::Files);
        if (!c.saved_into) {
            EXPECT_TRUE(files.isEmpty());
            continue;
        }
        ASSERT_EQ(files.size(), 1);
        EXPECT_EQ(QImage(target.filePath(files[0])).convertToFormat(QImage::Format_RGB32), image);
    }
    settings->set_value(QStringLiteral("screenshot_save_enabled"), false);
    settings->set_value(QStringLiteral("screenshot_pin_save_enabled"), false);
    EXPECT_TRUE(wait_for_clipboard_writes(5.0));
}

class EditorWindow : public ::testing::Test {
  protected:
    void SetUp() override
    {
        settings_store()->set_value(QStringLiteral("smart_selection_mode"), QStringLiteral("off"));
        window = new ScreenshotWindow(settings_store(), position_picture({300, 200}), QRectF(0, 0, 300, 200));
        spy = std::make_unique<QSignalSpy>(window.data(), &ScreenshotWindow::session_ended);
    }
    void TearDown() override { delete window.data(); }

    void select(const QRectF& rect) { window->scene()->confirm_selection(rect); }

    QPointer<ScreenshotWindow> window;
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(EditorWindow, EndSessionTwiceAnnouncesOnceAndCloseAfterItNoMore)
{
    QObject* follow_up = window->end_session();
    EXPECT_NE(follow_up, window.data());
    EXPECT_EQ(window->end_session(), follow_up);
    EXPECT_EQ(spy->count(), 1);
    window->close_session();
    EXPECT_EQ(spy->count(), 1);
    EXPECT_TRUE(window->is_session_ended());
    EXPECT_FALSE(window.isNull()); // deleted later, not now
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(EditorWindow, ActionsNeedAConfirmedSelectionButCloseAlwaysCloses)
{
    ActionTools* actions = window->actions();
    EXPECT_FALSE(actions->run_action(QStringLiteral("copy")));
    EXPECT_FALSE(actions->run_action(QStringLiteral("upload")));
    EXPECT_EQ(spy->count(), 0);
    EXPECT_TRUE(actions->run_action(QStringLiteral("close")));
    EXPECT_EQ(spy->count(), 1);
    window->close();
    EXPECT_EQ(spy->count(), 1);
}

TEST_F(EditorWindow, CopyPutsTheSelectedPixelsWithTheirAnnotationOnTheClipboard)
{
    select({40, 30, 20, 10});
    add_annotation(*window->scene(), {40, 30, 5, 5});
    set_last_capture_region(std::nullopt);
    ASSERT_TRUE(window->actions()->run_action(QStringLiteral("copy")));
    EXPECT_EQ(spy->count(), 1);
    ASSERT_TRUE(wait_for_clipboard_writes(5.0));
    const QImage copied = QImage::fromData(QGuiApplication::clipboard()->mimeData()->data("image/png"), "PNG")
                              .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(copied.size(), QSize(20, 10));
    EXPECT_EQ(copied.pixel(2, 2), qRgb(0, 0, 255));
    EXPECT_EQ(copied.pixel(10, 5), qRgb(50, 35, 77));
    EXPECT_EQ(last_capture_region(), QRect(40, 30, 20, 10));
}

TEST_F(EditorWindow, PinHandsThePlainCaptureOverAndCopiesToo)
{
    select({10, 20, 30, 40});
    QImage pinned;
    QPoint where;
    set_pin_receiver([&](const PinHandOver& pin) {
        pinned = pin.image;
        where = pin.position;
    });
    ASSERT_TRUE(window->actions()->run_action(QStringLiteral("pin")));
    set_pin_receiver({});
    EXPECT_EQ(where, QPoint(10, 20));
    EXPECT_EQ(pinned.convertToFormat(QImage::Format_RGB32), position_picture({300, 200}).copy(10, 20, 30, 40));
    ASSERT_TRUE(wait_for_clipboard_writes(5.0));
    EXPECT_EQ(QImage::fromData(QGuiApplication::clipboard()->mimeData()->data("image/png"), "PNG").size(),
              QSize(30, 40));
    EXPECT_EQ(spy->count(), 1);
}

TEST_F(EditorWindow, SaveOpensTheSaveDialogOnTheSelectionOverTheOpenEditor)
{
    select({10, 20, 30, 40});
    QSize shown;
    QString name;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<SaveImageDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            shown = dialog->target_size();
            name = dialog->name_field()->text();
            dialog->reject();
        }
    });
    answer.start(5);
    ASSERT_TRUE(window->actions()->run_action(QStringLiteral("save")));
    ASSERT_TRUE(test::wait_until([&] { return shown.isValid(); }, 10000));
    EXPECT_EQ(spy->count(), 0) << "the cancelled dialog leaves the editor open";
    EXPECT_EQ(shown, QSize(30, 40));
    EXPECT_TRUE(QRegularExpression("^\\d{8}_\\d{6}$").match(name).hasMatch()) << name.toStdString();
}

TEST_F(EditorWindow, ResourcesGoAtTheEndOfTheSession)
{
    EXPECT_FALSE(window->screenshot().isNull());
    window->close_session();
    EXPECT_TRUE(window->screenshot().isNull());
    EXPECT_EQ(window->scene(), nullptr);
    EXPECT_EQ(window->view(), nullptr);
    EXPECT_EQ(spy->count(), 1);
}

} // namespace
} // namespace velqa::test
