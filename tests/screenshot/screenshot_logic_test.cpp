// The capture editor's parts without a desktop: the selection export and its hooks, the mask
// and selection overlays, the selection gate, the finishing actions and the window's one end of
// session, and the warm-up's throwaway session.
#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/commands/item_commands.h"
#include "canvas/edit/smart_edit_controller.h"
#include "canvas/items/background_item.h"
#include "canvas/items/drawing_item_mixin.h"
#include "canvas/items/mosaic_item.h"
#include "canvas/items/number_item.h"
#include "canvas/items/rect_item.h"
#include "canvas/items/smart_erase_fill.h"
#include "canvas/items/smart_erase_wait.h"
#include "canvas/mask_overlay_widget.h"
#include "canvas/selection_item.h"
#include "canvas/selection_model.h"
#include "canvas/tools/tool_controller.h"
#include "core/background_tasks.h"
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
#include "settings/action_tables.h"
#include "settings/tool_settings_manager.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/screenshot/position_picture.h"
#include "tests/support/wait_until.h"
#include "toolbar/toolbar.h"
#include "ui/kit/busy_indicators.h"
#include "ui/kit/inputs.h"
#include "ui/kit/standard_dialog.h"
#include "ui/kit/toast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QGraphicsRectItem>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace velqa::test {
namespace {

// The tests work at two levels: some build one part on a bare scene or widget, others drive a
// whole ScreenshotWindow, from the EditorWindow fixture or built in the test. Where pixels matter
// they mostly use position_picture, which at the points read here is qRgb(x, y, 77), so a copied
// pixel tells where it came from. The settings, the pin receiver, the clipboard and the
// smart-erase pool are shared by the whole process. That is why smart selection is switched off
// before a window exists and clipboard writes are waited for. Dialogs are answered from timers,
// and later results are polled with wait_until.
std::unique_ptr<CanvasScene> picture_scene(QSize size = {200, 100})
{
    settings_store();
    return std::make_unique<CanvasScene>(position_picture(size), QRectF(QPointF(0, 0), size), true);
}

// The item goes straight into the scene, which owns it from then on, and past the undo stack.
// Without a pen it covers exactly rect, so a pixel inside reads (0, 0, 255) and the one next to
// its edge still shows the picture.
QGraphicsRectItem* add_annotation(CanvasScene& scene, const QRectF& rect)
{
    auto* item = new QGraphicsRectItem(rect);
    item->setBrush(Qt::blue);
    item->setPen(Qt::NoPen);
    item->setZValue(5);
    scene.addItem(item);
    return item;
}

// Fractions of a size are cut off, but a selection that is not empty gives at least one pixel:
// 10.6 by 5.2 becomes 10 by 5, and 0.4 by 0.4 becomes 1 by 1. A width or height of zero or less
// gives a null image.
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
    // Hooks may count on a real image: an empty selection returns before any of them runs.
    EXPECT_EQ(hook_runs, 0);
    EXPECT_EQ(service.render_selection({3, 3, 0.4, 0.4}).size(), QSize(1, 1));
    EXPECT_EQ(service.render_selection({0, 0, 10.6, 5.2}).size(), QSize(10, 5));

    // One pixel per scene unit: the export is exactly the picture's pixels.
    const QImage part = service.render_selection({30, 20, 40, 10});
    EXPECT_EQ(part.convertToFormat(QImage::Format_RGB32), position_picture({200, 100}).copy(30, 20, 40, 10));
    // Past the scene the export stays transparent.
    const QImage beyond = service.render_selection({190, 0, 20, 10});
    // The selection starts at x = 190 in a scene 200 wide, so column 15 is scene x = 205, past the
    // edge, and column 5 is x = 195, still on the picture.
    EXPECT_EQ(qAlpha(beyond.pixel(15, 5)), 0);
    EXPECT_EQ(qAlpha(beyond.pixel(5, 5)), 255);
}

// Hooks form a chain: each gets the image that the one before returned, and the last one's image
// is the export. So the second sees the pixel marked by the first, and the result is 5 by 5
// although 20 by 20 was selected. The source rectangle stays the selection as asked for.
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

    // Once the first hook is gone the second sees the untouched corner, scene pixel (10, 10).
    // Removing an id that was never given out does nothing. The next id is 3 although one hook is
    // left, so an id kept by a caller can't come to mean another hook.
    service.remove_export_hook(first);
    service.remove_export_hook(99);
    service.render_selection({10, 10, 20, 20});
    EXPECT_EQ(seen_by_second.pixel(0, 0), qRgb(10, 10, 77));
    EXPECT_EQ(service.add_export_hook([](const QImage& i, const QRectF&) { return i; }), 3); // never reused
}

// Leaving the annotations out must not show afterwards in the scene: a visible item is visible
// again, and one that was hidden before the render is not brought up by it. Checking just the
// visible item would miss code that shows everything at the end.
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
    // The window's left edge is at -1920, so scene x = -1800 becomes widget x = 120. The fractions
    // of 100.9 by 50.9 are dropped: the hole is 100 by 50 and its last pixel is (219, 59), as
    // QRect counts its corners.
    EXPECT_EQ(mask.scene_to_widget({-1800, 10, 100.9, 50.9}), QRect(QPoint(120, 10), QPoint(219, 59)));
    // With no window there is no offset to take away, and the result is the aligned rectangle,
    // rounded outwards: (1.5, 2.5) with size 3 by 3 becomes (1, 2) with size 4 by 4.
    MaskOverlayWidget loose(nullptr, nullptr);
    EXPECT_EQ(loose.scene_to_widget({1.5, 2.5, 3, 3}), QRectF(1.5, 2.5, 3, 3).toAlignedRect());

    const QColor dim = mask.mask_color();
    // The image starts transparent so that the alpha read from it is the mask's alone: the mask's
    // own alpha where it dims, 0 in the hole.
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
    // The hole covers widget columns 0 to 99 and rows 50 to 99. The probes sit on both sides of
    // its borders: (99, 99) is its last clear pixel, while column 100, row 49 and row 100 are the
    // first dimmed ones. A hole off by one pixel fails here.
    QImage holed = render();
    EXPECT_EQ(holed.pixelColor(0, 60).alpha(), 0);
    EXPECT_EQ(holed.pixelColor(99, 99).alpha(), 0);
    EXPECT_EQ(holed.pixelColor(100, 60).alpha(), dim.alpha());
    EXPECT_EQ(holed.pixelColor(50, 49).alpha(), dim.alpha());
    EXPECT_EQ(holed.pixelColor(50, 100).alpha(), dim.alpha());
    EXPECT_EQ(mask.last_hole(), QRect(0, 50, 100, 50));
}

// Ids grow and are not given out again: c gets 3 although a, with id 1, is already gone. The hooks
// left run in the order they were added. The widget is never shown, as render paints it into the
// image by itself.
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

// The probes are at the far right of the row and at the top of the column, so lines that reach
// only part of the way fail. The pixel at (30, 30) lies on neither line and shows that the rest
// stays dark. Setting nullopt takes the crosshair away again.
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

// last_painted holds the area on which an old frame may still stand. It may shrink only after a
// paint that covered it, or the remains of the larger frame would stay on the screen when the
// selection gets smaller.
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

    // For the 20 by 20 selection the item's area is 20 + 2 * 11 = 42 pixels wide and high, well
    // inside the old 122 by 122, so a paint clipped to it can't have wiped the old frame.
    model->set_rect({100, 100, 20, 20});
    // A paint of only the new, smaller area keeps the old one owed.
    overlay.render(&image, QPoint(), QRegion(overlay.item_rect()));
    EXPECT_EQ(overlay.last_painted(), big);
    overlay.render(&image);
    EXPECT_EQ(overlay.last_painted(), overlay.item_rect());
}

// ready may come from within arm, so a receiver has to be connected before arm is called, as the
// spy is here. After it the gate is no longer armed.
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

    // Armed a second time, then stopped before the view is deleted, so the gate starts the last
    // case with nothing pending and the spy with an empty list.
    gate.arm(view);
    ready.clear();
    gate.stop();
    delete view;
    // With no view the gate doesn't report at once: it stays armed until its deadline disarms it,
    // and even then sends no ready. A caller that waits for ready alone would wait for ever here.
    gate.arm(nullptr);
    ASSERT_TRUE(gate.is_armed());
    ASSERT_TRUE(wait_until([&] { return !gate.is_armed(); })); // its deadline has fired
    EXPECT_EQ(ready.count(), 0);
}

// The picture and the desktop rectangle are both 300 by 200 at the origin, so selection
// coordinates are also picture pixels. The window is held by a QPointer because a session that
// ends deletes it through a deferred event. TearDown then deletes either a live window or null,
// which does nothing. The spy is made right after the window and counts the ends of its session.
class EditorWindow : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // This has to be stored before the window is constructed in the next statement, since the
        // tests expect a window that starts without smart selection.
        settings_store()->set_value(QStringLiteral("smart_selection_mode"), QStringLiteral("off"));
        window = new ScreenshotWindow(settings_store(), position_picture({300, 200}), QRectF(0, 0, 300, 200));
        spy = std::make_unique<QSignalSpy>(window.data(), &ScreenshotWindow::session_ended);
    }
    void TearDown() override { delete window.data(); }

    void select(const QRectF& rect) { window->scene()->confirm_selection(rect); }

    QPointer<ScreenshotWindow> window;
    std::unique_ptr<QSignalSpy> spy;
};

// Ending is idempotent: a second end_session returns the same follow-up object, which is not the
// window, and close_session after it stays silent. Whoever listens to session_ended may therefore
// clean up on it without guarding against a repeat.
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
    // The deletion waits as a posted event. Sending it by hand runs it here, without a return to
    // an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

// An action that needs a selection returns false and leaves the session open, while close works
// without one. The later window->close() adds no second announcement. No events are processed in
// between, so the window is still there to be called.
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
    // The region is cleared first so that the check at the end sees what this copy recorded and
    // not one left from an earlier test.
    set_last_capture_region(std::nullopt);
    ASSERT_TRUE(window->actions()->run_action(QStringLiteral("copy")));
    EXPECT_EQ(spy->count(), 1);
    // The session has already ended when the clipboard write may still be under way, so the pixels
    // are read only after the wait.
    ASSERT_TRUE(wait_for_clipboard_writes(5.0));
    const QImage copied = QImage::fromData(QGuiApplication::clipboard()->mimeData()->data("image/png"), "PNG")
                              .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(copied.size(), QSize(20, 10));
    // The annotation covers the first 5 by 5 pixels of the copy, so (2, 2) is blue. Pixel (10, 5)
    // lies clear of it and is scene point (40 + 10, 30 + 5), which reads (50, 35, 77).
    EXPECT_EQ(copied.pixel(2, 2), qRgb(0, 0, 255));
    EXPECT_EQ(copied.pixel(10, 5), qRgb(50, 35, 77));
    EXPECT_EQ(last_capture_region(), QRect(40, 30, 20, 10));
}

TEST_F(EditorWindow, PinHandsThePlainCaptureOverAndCopiesToo)
{
    select({10, 20, 30, 40});
    QImage pinned;
    QPoint where;
    // The receiver is shared by the whole process and refers to locals of this test, so it is set
    // back to empty as soon as the action has run. The position it gets is the selection's top
    // left corner.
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

// Hands every save dialog that shows to seen, then cancels it, while answer runs.
void answer_save_dialogs(QTimer& answer, std::function<void(SaveImageDialog&)> seen)
{
    // A dialog may run an event loop of its own, during which the test's next line does not run,
    // so a timer has to answer it. A rejected dialog is no longer visible and is skipped on the
    // next tick. The slot lives as long as the timer: what seen refers to must be declared before
    // the timer, so that it is destroyed after it.
    QObject::connect(&answer, &QTimer::timeout, [seen = std::move(seen)] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<SaveImageDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            seen(*dialog);
            dialog->reject();
        }
    });
    answer.start(5);
}

// The busy bar once one shows (bounded), else null.
QPointer<WaitBar> shown_wait_bar()
{
    // A QPointer, because the bar can be deleted while the caller still holds it; it then turns
    // null. When no bar shows in time the wait simply ends and null is returned, which the caller
    // must check.
    QPointer<WaitBar> bar;
    wait_until([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<WaitBar*>(widget); found && found->isVisible())
                bar = found;
        return bar != nullptr;
    });
    return bar;
}

TEST_F(EditorWindow, SaveOpensTheSaveDialogOnTheSelectionOverTheOpenEditor)
{
    select({10, 20, 30, 40});
    QSize shown;
    QString name;
    QTimer answer;
    answer_save_dialogs(answer, [&](SaveImageDialog& dialog) {
        shown = dialog.target_size();
        name = dialog.name_field()->text();
    });
    ASSERT_TRUE(window->actions()->run_action(QStringLiteral("save")));
    // shown starts as an invalid size, so it becomes valid only when a dialog has handed over its
    // own. The wait ends at that moment, or after ten seconds.
    ASSERT_TRUE(test::wait_until([&] { return shown.isValid(); }, 10000));
    EXPECT_EQ(spy->count(), 0) << "the cancelled dialog leaves the editor open";
    EXPECT_EQ(shown, QSize(30, 40));
    EXPECT_TRUE(QRegularExpression("^\\d{8}_\\d{6}$").match(name).hasMatch()) << name.toStdString();
}

// Holds every thread of the smart-erase pool, so that a fill stays running until released;
// each thread lets go by itself after 15 seconds, so a fault cannot hang the run. The threads
// share the state, which outlives the hold when one of them wakes late.
class FillPoolHold {
  public:
    // One waiting task is started for each thread, and the constructor returns only when all of
    // them are active. A fill started after that can only queue, so the hold must exist before the
    // smart-erase item is added.
    FillPoolHold()
    {
        QThreadPool& pool = smart_erase_pool();
        for (int i = 0; i < pool.maxThreadCount(); ++i)
            pool.start([state = state_] {
                std::unique_lock lock(state->mutex);
                // The flag is checked under the lock before the thread sleeps and after each
                // wake-up. A task that gets here after the release goes straight on, and a
                // spurious wake-up doesn't end the hold.
                state->changed.wait_for(lock, std::chrono::seconds(15), [&] { return state->released; });
            });
        EXPECT_TRUE(wait_until([&] { return pool.activeThreadCount() == pool.maxThreadCount(); }));
    }
    // A failed ASSERT leaves a test early; the destructor then still frees the pool for the tests
    // that follow.
    ~FillPoolHold() { release(); }
    // The flag is set under the mutex, so a thread can't check it and fall asleep in between and
    // miss the notice. Calling it again, as the destructor does after an explicit release, changes
    // nothing.
    void release()
    {
        {
            std::lock_guard lock(state_->mutex);
            state_->released = true;
        }
        state_->changed.notify_all();
    }

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A null image means that the clipboard holds no readable PNG. The tests use it as the sign that
// nothing has been copied yet.
QImage clipboard_png()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? QImage::fromData(data->data("image/png"), "PNG") : QImage();
}

// Whether a notice on screen names the file.
bool toast_names(const QString& file)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* toast = qobject_cast<Toast*>(widget);
            toast && toast->isVisible() && toast->shown_text().contains(file))
            return true;
    return false;
}

// Every mouse action the settings offer for the capture window, bound alone to the double click
// and run as the window runs a double click over a selection: the window knows each, and each
// does its part (the save dialog is cancelled, so only it leaves the editor open).
TEST(EditorMouseActions, EveryOfferedActionRunsFromItsBinding)
{
    ToolSettingsManager* settings = settings_store();
    settings->set_value(QStringLiteral("smart_selection_mode"), QStringLiteral("off"));
    const MouseActionTable& table = capture_mouse_action_specs();
    // The user bindings are read before the walk overwrites them.
    std::vector<std::pair<QString, QString>> kept;
    for (const MouseActionSpec& row : table.rows)
        kept.emplace_back(table.settings_key(row), ToolSettingsManager::mouse_capture_binding(settings, row.id));
    QTemporaryDir folder;
    // The guard is set up before the first change, so the bindings, the save folder and the
    // receiver are put back also when an ASSERT leaves the test halfway. It uses kept by
    // reference, which is declared earlier and so outlives it.
    const auto restore = qScopeGuard([&] {
        for (const auto& [key, binding] : kept)
            settings->set_value(key, binding);
        settings->set_save_path_override(QString());
        set_pin_receiver({});
        // The quick save's notice would outlive the walk by its life time.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<Toast*>(widget))
                delete widget;
    });

    const QRectF selection(10, 20, 30, 40);
    const QImage expected = position_picture({300, 200}).copy(10, 20, 30, 40);
    QImage pinned;
    QSize dialog_size;
    set_pin_receiver([&](const PinHandOver& pin) { pinned = pin.image.convertToFormat(QImage::Format_RGB32); });
    QTimer answer;
    answer_save_dialogs(answer, [&](SaveImageDialog& dialog) { dialog_size = dialog.target_size(); });
    // The wait comes first in the condition, because the clipboard is worth comparing only when
    // the write has finished.
    const auto copied = [&] {
        return wait_for_clipboard_writes(5.0) && clipboard_png().convertToFormat(QImage::Format_RGB32) == expected;
    };
    // done tells whether the action had its effect. It is called once, after the double click, so
    // copy, pin and save wait inside theirs. ends_session is checked separately, as 1 or 0
    // announcements.
    struct Effect {
        std::function<bool()> done;
        bool ends_session;
    };
    // One entry for each action id. An action newly offered by the settings needs an entry here
    // too, since the walk stops at an id it doesn't find. The close entry expects an empty
    // clipboard: closing must copy nothing.
    const std::map<QString, Effect> effects = {
        {QStringLiteral("copy"), {copied, true}},
        {QStringLiteral("pin"), {[&] { return pinned == expected && copied(); }, true}},
        {QStringLiteral("save"),
         {[&] { return wait_until([&] { return dialog_size == QSize(30, 40); }, 10000); }, false}},
        {QStringLiteral("quick_save"),
         {[&] {
              const QStringList files = QDir(folder.path()).entryList(QDir::Files);
              return files.size() == 1 &&
                     QImage(folder.filePath(files[0])).convertToFormat(QImage::Format_RGB32) == expected &&
                     toast_names(files[0]);
          },
          true}},
        {QStringLiteral("close"), {[] { return clipboard_png().isNull(); }, true}},
    };

    for (const MouseActionSpec& row : table.rows) {
        SCOPED_TRACE(row.id.toStdString());
        EXPECT_TRUE(ActionTools::runs_action(row.id)) << "offered, but the window has no such action";
        const auto effect = effects.find(row.id);
        ASSERT_NE(effect, effects.end()) << "an offered action this walk does not check";
        // The other rows get an empty binding, so the double click can mean this row's action
        // alone. Otherwise a binding left from the round before could run in its place.
        for (const MouseActionSpec& other : table.rows)
            settings->set_value(table.settings_key(other),
                                other.id == row.id ? QStringLiteral("doubleleft") : QString());
        // A save folder set for the run makes copies and pins save there too; only the quick
        // save is to write into it.
        settings->set_save_path_override(row.id == QLatin1String("quick_save") ? folder.path() : QString());
        // Results of the round before would satisfy this one's check, as copy and pin expect the
        // same picture, and would make close fail. So the image, the size and the clipboard are
        // all emptied, and the clearing is waited for.
        pinned = QImage();
        dialog_size = QSize();
        QGuiApplication::clipboard()->clear();
        ASSERT_TRUE(wait_until([] { return clipboard_png().isNull(); }));

        QPointer<ScreenshotWindow> window =
            new ScreenshotWindow(settings, position_picture({300, 200}), QRectF(0, 0, 300, 200));
        QSignalSpy ended(window.data(), &ScreenshotWindow::session_ended);
        window->scene()->confirm_selection(selection);
        const QPointF inside = selection.center();
        // The same point, (25, 40), serves as the local and the global position, which fits
        // because the window's desktop rectangle starts at (0, 0).
        QMouseEvent click(QEvent::MouseButtonDblClick, inside, inside, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        EXPECT_TRUE(window->handle_double_click(&click));
        EXPECT_TRUE(effect->second.done());
        EXPECT_EQ(ended.count(), effect->second.ends_session ? 1 : 0);
        delete window.data();
    }
}

// The text must match exactly, so a button with a mnemonic such as "&No" would not be found, and
// the result would be null.
QAbstractButton* button_of(QWidget* dialog, const QString& text)
{
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// A selection 20 wide and 120 high counts as too small, while the 30 by 40 one of the other pin
// tests is pinned without a question. No has to come before Yes, because Yes ends the session that
// both rounds share.
TEST_F(EditorWindow, PinOfATinySelectionAsksFirstAndNoKeepsTheEditorAsItWas)
{
    select({10, 20, 20, 120});
    window->scene()->set_current_tool(QStringLiteral("rect"));
    int pins = 0;
    set_pin_receiver([&](const PinHandOver&) { ++pins; });
    for (const char* answer : {"No", "Yes"}) {
        SCOPED_TRACE(answer);
        QString asked;
        QTimer answering;
        // The question is answered while run_action is still running, so the timer must be started
        // before the call. Code placed after the call would come too late to click.
        QObject::connect(&answering, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<StandardDialog*>(widget);
                if (!dialog || !dialog->isVisible())
                    continue;
                asked = dialog->windowTitle();
                if (QAbstractButton* button = button_of(dialog, QString::fromLatin1(answer)))
                    button->click();
            }
        });
        answering.start(5);
        ASSERT_TRUE(window->actions()->run_action(QStringLiteral("pin")));
        answering.stop();
        EXPECT_EQ(asked, QStringLiteral("Pin Too Small"));
        if (QLatin1String(answer) == QLatin1String("No")) {
            EXPECT_EQ(pins, 0);
            ASSERT_EQ(spy->count(), 0) << "a declined pin leaves the session open";
            // The tool is the cursor after a No, not the rectangle tool chosen above: what stays
            // is the session and the selection.
            EXPECT_EQ(window->scene()->tool_controller()->current_tool_id(), QStringLiteral("cursor"));
            EXPECT_EQ(window->scene()->selection_model()->rect(), QRectF(10, 20, 20, 120));
        } else {
            EXPECT_EQ(pins, 1);
            EXPECT_EQ(spy->count(), 1);
        }
    }
    set_pin_receiver({});
    // Yes also copies. Waiting for that write keeps it from landing in the next test's clipboard.
    ASSERT_TRUE(wait_for_clipboard_writes(5.0));
}

TEST_F(EditorWindow, PinLogsWhatItMadeAndWhatItCarriedOver)
{
    select({10, 20, 60, 40});
    add_annotation(*window->scene(), {15, 25, 5, 5});
    set_pin_receiver([](const PinHandOver&) {});
    // The capture starts after the selection and the annotation are made, so the text searched
    // holds what is logged from the action on.
    const LogCapture log;
    ASSERT_TRUE(window->actions()->run_action(QStringLiteral("pin")));
    set_pin_receiver({});
    const QString text = log.text();
    for (const char* line :
         {"Pin window created", "Position: (10, 20)", "Base image: 60x40", "Annotations carried over: 1"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line;
    ASSERT_TRUE(wait_for_clipboard_writes(5.0));
}

// A flat picture with a dark bar that a smart-erase area over it removes.
QImage bar_picture()
{
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor(90, 120, 200));
    QPainter painter(&picture);
    // The bar spans x 60 to 99 and y 56 to 63. The erase areas used on it, 60 by 20 at (50, 50),
    // surround it with flat colour on all sides, so a good fill gives the background colour back.
    painter.fillRect(QRect(60, 56, 40, 8), QColor(20, 20, 20));
    return picture;
}

// Adding the item to the scene hands over its ownership. With the pool held, its fill counts as
// running right afterwards, which the tests assert before they go on.
MosaicItem* smart_erase_area(CanvasScene& scene, const QRectF& rect)
{
    QPainterPath path;
    path.addRect(rect);
    auto* item = new MosaicItem(path, 10, 4, scene.background_item()->mosaic_image(4), scene.scene_rect(), true,
                                MosaicKind::smart_erase);
    scene.addItem(item);
    return item;
}

// Copy and pin let the editor go at once: the action returns, the window hides and the session is
// announced as ended while the fill still waits for a thread. Only the result comes later, and the
// busy bar covers the time until then.
TEST(EditorFinishing, ActionsDuringASmartEraseFillEndTheSessionAndFinishOnceTheFillIsDone)
{
    settings_store()->set_value(QStringLiteral("smart_selection_mode"), QStringLiteral("off"));
    const QRectF selection(20, 20, 120, 80);
    for (const char* action : {"copy", "pin"}) {
        SCOPED_TRACE(action);
        QPointer<ScreenshotWindow> window =
            new ScreenshotWindow(settings_store(), bar_picture(), QRectF(0, 0, 300, 200));
        window->show();
        window->scene()->confirm_selection(selection);
        QSignalSpy ended(window.data(), &ScreenshotWindow::session_ended);
        set_pin_receiver([](const PinHandOver&) {});
        QGuiApplication::clipboard()->clear();
        // Declared before the erase item, so the fill finds no free thread, and after the window,
        // so an early return releases the pool before the locals above it go.
        FillPoolHold hold;
        MosaicItem* erase = smart_erase_area(*window->scene(), {50, 50, 60, 20});
        ASSERT_TRUE(has_running_smart_erase(window->scene(), selection));
        // The point is worked out before the action, because scene() and view() are null once a
        // session has given up its resources.
        const QPoint centre =
            window->scene()->view()->viewport()->mapToGlobal(window->scene()->view()->mapFromScene(selection.center()));

        ASSERT_TRUE(window->actions()->run_action(QString::fromLatin1(action)));
        // The item is still read after the action has ended the session, so the scene has to live
        // on until the fill is done.
        EXPECT_TRUE(erase->fill() && erase->fill()->state() == FillState::running)
            << "the action returns while the fill still runs";
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(ended.count(), 1);
        EXPECT_TRUE(clipboard_png().isNull()) << "nothing is copied before the fill is done";

        const QPointer<WaitBar> bar = shown_wait_bar();
        ASSERT_NE(bar, nullptr) << "a fill that takes a while shows the busy bar";
        EXPECT_EQ(bar->size(), QSize(260, 14));
        EXPECT_EQ(bar->maximum(), 0) << "busy, without a known end";
        EXPECT_EQ(bar->pos() + QPoint(bar->width() / 2, bar->height() / 2), centre) << "over the selection";

        hold.release();
        ASSERT_TRUE(wait_until([] { return !clipboard_png().isNull(); }, 10000));
        const QImage copied = clipboard_png().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(copied.size(), QSize(120, 80));
        // Pixel (60, 40) of the copy is scene point (80, 60), in the middle of the bar. Left in
        // place, the bar would give |20 - 200| + |20 - 90| = 250, far over the limit of 30; a
        // perfect fill gives 0.
        const QColor filled = copied.pixelColor(60, 40); // the dark bar, erased
        EXPECT_LT(std::abs(filled.blue() - 200) + std::abs(filled.red() - 90), 30) << "the copy carries the fill";
        EXPECT_TRUE(wait_until([&] { return bar.isNull() || !bar->isVisible(); }));
        EXPECT_TRUE(wait_until([&] { return window.isNull() || window->is_session_ended(); }));
        set_pin_receiver({});
        delete window.data();
        ASSERT_TRUE(wait_for_clipboard_writes(5.0));
    }
}

// Save differs from copy and pin in that the editor stays open and visible the whole time, since
// its dialog can be cancelled. Both the wait for the fill and the dialog run over a live session.
TEST(EditorFinishing, SaveDuringASmartEraseFillKeepsTheEditorLiveAndOpensTheDialogOnceTheFillIsDone)
{
    settings_store()->set_value(QStringLiteral("smart_selection_mode"), QStringLiteral("off"));
    const QRectF selection(20, 20, 120, 80);
    QPointer<ScreenshotWindow> window = new ScreenshotWindow(settings_store(), bar_picture(), QRectF(0, 0, 300, 200));
    window->show();
    window->scene()->confirm_selection(selection);
    QSignalSpy ended(window.data(), &ScreenshotWindow::session_ended);
    FillPoolHold hold;
    MosaicItem* erase = smart_erase_area(*window->scene(), {50, 50, 60, 20});
    ASSERT_TRUE(has_running_smart_erase(window->scene(), selection));

    int dialogs = 0;
    QImage shown_pixels;
    QTimer answer;
    answer_save_dialogs(answer, [&](SaveImageDialog& dialog) {
        ++dialogs;
        shown_pixels = dialog.image();
    });
    ASSERT_TRUE(window->actions()->run_action(QStringLiteral("save")));
    EXPECT_TRUE(erase->fill() && erase->fill()->state() == FillState::running)
        << "the action returns while the fill still runs, so the editor does not freeze";
    // A second request during the wait is accepted but must join the first: in the end exactly one
    // dialog opens.
    ASSERT_TRUE(window->actions()->run_action(QStringLiteral("save"))) << "asked again while it waits";
    const QPointer<WaitBar> bar = shown_wait_bar();
    ASSERT_NE(bar, nullptr) << "a fill that takes a while shows the busy bar";
    EXPECT_EQ(dialogs, 0) << "no dialog before the fill is done";
    EXPECT_TRUE(window->isVisible()) << "the dialog is to run over the open editor";

    hold.release();
    ASSERT_TRUE(wait_until([&] { return dialogs > 0; }, 10000));
    // The timer stops before the count is checked, so nothing is answered while the remaining
    // checks run.
    answer.stop();
    EXPECT_EQ(dialogs, 1) << "one dialog for the two requests";
    ASSERT_EQ(shown_pixels.size(), QSize(120, 80));
    const QColor filled = shown_pixels.convertToFormat(QImage::Format_RGB32).pixelColor(60, 40);
    EXPECT_LT(std::abs(filled.blue() - 200) + std::abs(filled.red() - 90), 30) << "the saved image carries the fill";
    EXPECT_TRUE(wait_until([&] { return bar.isNull() || !bar->isVisible(); }));
    EXPECT_EQ(ended.count(), 0) << "the cancelled dialog leaves the editor open";
    delete window.data();
}

TEST(EditorFinishing, CopiedAndSavedCapturesCarryNoSelectionFramesOrHoverMarks)
{
    QTemporaryDir folder;
    ToolSettingsManager* settings = settings_store();
    settings->set_value(QStringLiteral("smart_selection_mode"), QStringLiteral("off"));
    settings->set_value(QStringLiteral("screenshot_save_path"), folder.path());
    settings->set_value(QStringLiteral("screenshot_save_enabled"), true);
    const QRectF selection(20, 20, 200, 120);
    for (const char* selected : {"", "number marker", "rectangle"}) {
        SCOPED_TRACE(selected);
        // The folder is emptied and made again for each round, because the check below waits for
        // exactly one PNG file in it.
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
        QPointer<ScreenshotWindow> window =
            new ScreenshotWindow(settings, position_picture({300, 200}), QRectF(0, 0, 300, 200));
        CanvasScene* scene = window->scene();
        scene->confirm_selection(selection);
        // The marker goes in through an undo command, as an added number, and the box directly
        // into the scene, so both ways of adding an item are present in the export.
        auto* marker = new NumberItem(1, {80, 70}, 14, Qt::red, "solid");
        scene->undo_stack()->push(
            new AddNumberCommand(scene, make_item_lease(marker), std::nullopt, std::nullopt, "Add Number"));
        auto* box = new RectItem({130, 40, 60, 50}, QPen(Qt::darkGreen, 3));
        scene->addItem(box);
        SmartEditController* editing = scene->view()->smart_edit();
        editing->clear_selection(true);
        // What the capture looks like with nothing selected: every export must look like this.
        const QImage plain = window->actions()->export_service().render_selection(selection);
        ASSERT_FALSE(marker->selection_outline_pen());
        if (*selected) {
            // The two items have different types and share the DrawingItemMixin base. The casts
            // give the conditional one common type, and through it the same lines select and hover
            // either item.
            DrawingItemMixin* drawing = QLatin1String(selected) == QLatin1String("rectangle")
                                            ? static_cast<DrawingItemMixin*>(box)
                                            : static_cast<DrawingItemMixin*>(marker);
            editing->select_item(drawing->item, false);
            // The pointer rests on it while Ctrl is held for the copy key: the hover mark shows
            // once the finishing action has dropped the selection.
            drawing->hovered = true;
            editing->cross_tool_selection = true;
            editing->modifiers = Qt::ControlModifier;
            ASSERT_TRUE(drawing->selection_outline_pen()) << "the editor shows its frame";
        }

        ASSERT_TRUE(window->actions()->run_action(QStringLiteral("copy")));
        ASSERT_TRUE(wait_for_clipboard_writes(5.0));
        EXPECT_EQ(clipboard_png().convertToFormat(QImage::Format_ARGB32_Premultiplied), plain) << "copied";
        QStringList saved;
        // The save's task has ended too: the picture shows before it lets go of its temporary
        // file and the name's reservation, which must not vanish under the folder's removal.
        ASSERT_TRUE(wait_until([&] {
            saved = QDir(folder.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
            return saved.size() == 1 && QImage(QDir(folder.path()).filePath(saved[0])).size() == plain.size() &&
                   !background_tasks_running();
        }));
        EXPECT_EQ(QImage(QDir(folder.path()).filePath(saved[0])).convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  plain)
            << "saved";
        delete window.data();
    }
    // Switched off again, so that copies made by later tests don't write files as well.
    settings->set_value(QStringLiteral("screenshot_save_enabled"), false);
}

// Memory is what counts here: a capture of a large desktop should exist once, whatever format it
// arrives in. The check is made for the first picture and again after a replacement, which must
// not bring a second copy back.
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
            // Equal addresses prove that both images share one buffer. constBits is used because
            // bits() would detach a shared image and make the very copy this looks for.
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

// The window object outlives its session until the deferred deletion, but its picture, scene and
// view are gone by then. Code that runs after the end must expect scene() and view() to be null.
TEST_F(EditorWindow, ResourcesGoAtTheEndOfTheSession)
{
    EXPECT_FALSE(window->screenshot().isNull());
    window->close_session();
    EXPECT_TRUE(window->screenshot().isNull());
    EXPECT_EQ(window->scene(), nullptr);
    EXPECT_EQ(window->view(), nullptr);
    EXPECT_EQ(spy->count(), 1);
}

// allWidgets also lists hidden and child widgets, so a window that was never shown is counted too.
// Classes derived from T count as well.
template <typename T> qsizetype live_widgets()
{
    qsizetype count = 0;
    for (QWidget* widget : QApplication::allWidgets())
        count += qobject_cast<T*>(widget) != nullptr;
    return count;
}

// Looks at top-level widgets only: a child inside a hidden window can't be on the screen.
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
    // The values 1, 2 and 3 stop the warm-up on its way; 100 is more than it has parts, so there
    // the loop ends because run_next returns false.
    for (const int stop_after : {1, 2, 3, 100}) {
        // Deletions still pending from earlier tests are carried out first. Otherwise their
        // widgets would stand in the list taken next and could be counted as left over.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QWidgetList before = QApplication::allWidgets();
        {
            EditorWarmUp warm_up(settings_store());
            EditorOpenTimeline& opening = EditorOpenTimeline::instance();
            // The opening begins before the first part, and its text is compared after the last
            // one: a mark made by the warm-up's own session would change it.
            opening.begin();
            const QString unmarked = opening.text();
            bool more = true;
            for (int part = 0; more && part < stop_after; ++part) {
                more = warm_up.run_next();
                // The loop turns for 100 milliseconds after each part, in slices of at most 10, so
                // that a window shown by a delayed event is noticed, and noticed in the part that
                // caused it.
                const QDeadlineTimer turns(100);
                while (!turns.hasExpired()) {
                    QApplication::processEvents(QEventLoop::AllEvents, 10);
                    ASSERT_FALSE(any_window_shown()) << "after part " << part;
                }
            }
            EXPECT_EQ(opening.text(), unmarked);
            opening.drop();
            if (stop_after == 1) {
                EXPECT_EQ(live_widgets<ScreenshotWindow>(), 1) << "the session lives between parts";
            }
            if (stop_after == 100) {
                EXPECT_FALSE(more);
                EXPECT_FALSE(warm_up.run_next()) << "nothing runs after the last part";
            }
        }
        // The warm-up has gone with its scope, at whatever part it stood. What it handed to
        // deferred deletion goes here, and only then can the counts be expected to be zero.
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
