// The capture editor's parts without a desktop: the selection export and its hooks, the mask
// and selection overlays, the selection gate, the finishing actions and the window's one end of
// session, and the warm-up's throwaway session.
#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/items/background_item.h"
#include "canvas/items/drawing_item_mixin.h"
#include "canvas/mask_overlay_widget.h"
#include "canvas/selection_item.h"
#include "canvas/selection_model.h"
#include "save/image_delivery.h"
#include "save/save_image_dialog.h"
#include "screenshot/action_tools.h"
#include "screenshot/capture_hand_over.h"
#include "screenshot/editor_open_timeline.h"
#include "screenshot/editor_warm_up.h"
#include "screenshot/export_service.h"
#include "screenshot/initial_selection_gate.h"
#include "screenshot/screenshot_window.h"
#include "screenshot/selection_overlay_widget.h"
#include "settings/tool_settings_manager.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/screenshot/position_picture.h"
#include "tests/support/wait_until.h"
#include "toolbar/toolbar.h"
#include "ui/kit/inputs.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QGraphicsRectItem>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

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

TEST(EditorCapture, TheWindowTheCanvasAndTheShownPixmapHoldTheCaptureOnceWhateverItsFormat)
{
    settings_store()->set_value(QStringLiteral("smart_selection_mode"), QStringLiteral("off"));
    const QImage picture = position_picture({64, 48});
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32}) {
        SCOPED_TRACE(static_cast<int>(format));
        const QImage capture = picture.convertToFormat(format);
        std::unique_ptr<ScreenshotWindow> window(new ScreenshotWindow(settings_store(), capture, QRectF(0, 0, 64, 48)));
        BackgroundItem* background = window->scene()->background_item();
        const auto check = [&](const QImage& expected) {
            EXPECT_TRUE(background->shares_pixmap_buffer());
            EXPECT_EQ(window->screenshot().constBits(), background->image().constBits());
            EXPECT_EQ(window->screenshot().convertToFormat(QImage::Format_RGB32),
                      expected.convertToFormat(QImage::Format_RGB32));
        };
        check(capture);
        const QImage again = position_picture({64, 48}).mirrored(true, false).convertToFormat(format);
        window->replace_background_image(again);
        check(again);
    }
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

template <typename T> qsizetype live_widgets()
{
    qsizetype count = 0;
    for (QWidget* widget : QApplication::allWidgets())
        count += qobject_cast<T*>(widget) != nullptr;
    return count;
}

bool any_window_shown()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            return true;
    return false;
}

// The warm-up runs its parts with the loop turning between them, as the start-up runs it: its
// session never shows (its gate would show it once the mouse is up), marks nothing in the
// timeline of an opening that waits meanwhile and, ended after any part or at the last, leaves no
// window, toolbar or surface behind.
TEST(EditorWarmUp, NeverShowsAndLeavesNoSessionWhereverItStops)
{
    settings_store()->set_value(QStringLiteral("smart_selection_mode"), QStringLiteral("off"));
    for (const int stop_after : {1, 2, 3, 100}) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QWidgetList before = QApplication::allWidgets();
        {
            EditorWarmUp warm_up(settings_store());
            EditorOpenTimeline& opening = EditorOpenTimeline::instance();
            opening.begin();
            const QString unmarked = opening.text();
            bool more = true;
            for (int part = 0; more && part < stop_after; ++part) {
                more = warm_up.run_next();
                const QDeadlineTimer turns(100);
                while (!turns.hasExpired()) {
                    QApplication::processEvents(QEventLoop::AllEvents, 10);
                    ASSERT_FALSE(any_window_shown()) << "after part " << part;
                }
            }
            EXPECT_EQ(opening.text(), unmarked);
            opening.drop();
            if (stop_after == 1)
                EXPECT_EQ(live_widgets<ScreenshotWindow>(), 1) << "the session lives between parts";
            if (stop_after == 100) {
                EXPECT_FALSE(more);
                EXPECT_FALSE(warm_up.run_next()) << "nothing runs after the last part";
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(live_widgets<ScreenshotWindow>(), 0) << "stopped after " << stop_after;
        EXPECT_EQ(live_widgets<Toolbar>(), 0) << "stopped after " << stop_after;
        for (QWidget* widget : QApplication::allWidgets())
            EXPECT_TRUE(before.contains(widget))
                << widget->metaObject()->className() << " left after stopping after " << stop_after;
    }
}

} // namespace
} // namespace velqa::test
