// One resident program, started as a user starts it with the default settings, walked three times
// over the everyday roads with XTest keys and clicks: a region taken with the capture hotkey and
// finished by a save that is cancelled, one that is written, Escape, a copy, a quick save, a pin
// and Enter; shapes drawn, one deleted and a text typed; the pin copied, its save cancelled, its
// toolbar shown and hidden, and closed; the clipboard history closed and pasting from; screen
// annotation drawing and back to the pointer. What each road leaves is read from the X server and
// the file system, and after every step the resident still runs and has written no crash report.
#include "tests/app/program_run.h"
#include "tests/support/clipboard_owner.h"
#include "tests/support/clipboard_reader.h"
#include "tests/support/print_qstring.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"
#include "tests/support/x11_windows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace velqa::everyday_roads_process_test {

using test::ShownWindow;
using test::wait_until;

constexpr std::uint32_t kControl = 0xffe3;
constexpr std::uint32_t kShift = 0xffe1;
constexpr std::uint32_t kEscape = 0xff1b;
constexpr std::uint32_t kReturn = 0xff0d;
constexpr std::uint32_t kSpace = 0x20;
constexpr std::uint32_t kDelete = 0xffff;
constexpr std::uint32_t kKeyA = 0x61;
constexpr std::uint32_t kKeyC = 0x63;
constexpr std::uint32_t kKeyE = 0x65;
constexpr std::uint32_t kKeyR = 0x72;
constexpr std::uint32_t kKeyS = 0x73;
constexpr std::uint32_t kKeyT = 0x74;
constexpr std::uint32_t kKeyY = 0x79;
constexpr std::uint32_t kKeyZ = 0x7a;
constexpr std::uint32_t kKey1 = 0x31;
constexpr std::uint32_t kKey3 = 0x33;
constexpr std::uint32_t kKey5 = 0x35;
constexpr int kLeft = 1, kMiddle = 2;
constexpr int kLimitMs = 20000;
constexpr int kRounds = 3;

// The region every capture drags, corner to corner: the selection holds both corner pixels.
const QPoint kDragFrom(300, 300);
const QPoint kDragTo(500, 400);
const QRect kRegion(kDragFrom, kDragTo);
// A rectangle drawn inside the region (the tool's default red), and a point on its left edge.
const QPoint kShapeFrom(340, 330);
const QPoint kShapeTo(440, 370);
const QPoint kOnShapeEdge(340, 350);

// The default drawing colour, a stroke's middle at least, whatever the desktop shows beside.
bool shows_red_near(const QImage& image, QPoint at)
{
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (!image.rect().contains(p))
                continue;
            const QRgb c = image.pixel(p);
            if (qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90)
                return true;
        }
    return false;
}

const QString kSaveDialog = QStringLiteral("Save Image");
const QString kHistory = QStringLiteral("Clipboard History");
const QString kLayer = QStringLiteral("velqa screen annotation");
const QString kLayerToolbar = QStringLiteral("velqa annotation toolbar");

// The centre of the pen on the drawing layer's toolbar, read from its pixels: along the row the
// buttons' dark icons stand apart, and from the left come its grip, the pointer and the pen.
std::optional<QPoint> pen_on(const std::vector<std::uint32_t>& pixels, const QRect& toolbar)
{
    std::vector<std::pair<int, int>> runs; // columns holding ink, gaps of a few pixels closed
    for (int x = 0; x < toolbar.width(); ++x) {
        bool ink = false;
        for (int y = toolbar.height() / 4; y < toolbar.height() * 3 / 4 && !ink; ++y) {
            const std::uint32_t p = pixels[std::size_t(y * toolbar.width() + x)];
            ink = ((p >> 16 & 0xff) * 299 + (p >> 8 & 0xff) * 587 + (p & 0xff) * 114) / 1000 < 110;
        }
        if (!ink)
            continue;
        if (!runs.empty() && x - runs.back().second <= 4)
            runs.back().second = x;
        else
            runs.emplace_back(x, x);
    }
    if (runs.size() < 3)
        return std::nullopt;
    return toolbar.topLeft() + QPoint((runs[2].first + runs[2].second) / 2, toolbar.height() / 2);
}

class EverydayRoads : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(driver.ok());
        const xcb_window_t root = driver.root();
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(driver.connection(), xcb_get_geometry(driver.connection(), root), nullptr);
        ASSERT_NE(geometry, nullptr);
        desktop = QRect(0, 0, geometry->width, geometry->height);
        std::free(geometry);
    }

    QString logs() const { return sandbox.path() + QStringLiteral("/local/Velqa/Logs"); }
    QString log_text() const { return test::sandbox_log_text(sandbox.path()); }
    QString save_folder() const { return sandbox.path() + QStringLiteral("/Pictures/velqa_photos"); }
    QStringList saved() const
    {
        return QDir(save_folder()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    }

    // One look of a wait: the copies the test made answer their readers meanwhile, the older
    // ones too, whose readers may have asked before the clipboard moved on.
    void serve()
    {
        for (const std::unique_ptr<test::ClipboardOwner>& copy : copies)
            copy->serve();
    }
    test::ClipboardOwner& marker() { return *copies.back(); }
    bool wait(const std::function<bool()>& done, int limit_ms = kLimitMs)
    {
        return wait_until(
            [&] {
                serve();
                return done();
            },
            limit_ms);
    }

    std::vector<ShownWindow> shown() { return test::shown_windows_of(driver.connection(), run->process.processId()); }
    std::optional<ShownWindow> shown_where(const std::function<bool(const ShownWindow&)>& wanted)
    {
        for (const ShownWindow& window : shown())
            if (wanted(window))
                return window;
        return std::nullopt;
    }
    bool is_shown(xcb_window_t id)
    {
        return shown_where([id](const ShownWindow& w) { return w.id == id; }).has_value();
    }
    // The window wanted, once it is shown and holds the keyboard.
    std::optional<ShownWindow> wait_for_focused(const std::function<bool(const ShownWindow&)>& wanted)
    {
        std::optional<ShownWindow> found;
        wait([&] {
            found = shown_where(wanted);
            return found && test::holds_focus(driver.connection(), found->id);
        });
        return found;
    }
    std::optional<ShownWindow> wait_for_titled(const QString& title)
    {
        return wait_for_focused([&title](const ShownWindow& w) { return w.title == title; });
    }

    // The crash reports of the resident: on its output and in its logs.
    QString crash_reports()
    {
        output += run->process.readAll();
        return test::read_text(logs() + QStringLiteral("/faulthandler_cpp.log")) +
               test::read_text(logs() + QStringLiteral("/crash_cpp.log")) + QString::fromUtf8(output);
    }

    std::string what_was_seen()
    {
        std::string text = "the resident runs; ";
        if (run->process.state() != QProcess::Running)
            text = QStringLiteral("THE RESIDENT ENDED (%1 %2); ")
                       .arg(run->process.exitStatus() == QProcess::CrashExit ? "killed by signal" : "exit code")
                       .arg(run->process.exitCode())
                       .toStdString();
        if (crash_reports().contains(QStringLiteral("fatal exception")))
            text += crash_reports().toStdString() + "\n";
        text += "shown:";
        for (const ShownWindow& w : shown())
            text += QStringLiteral(" [%1 '%2' %3,%4 %5x%6]")
                        .arg(w.id)
                        .arg(w.title)
                        .arg(w.geometry.x())
                        .arg(w.geometry.y())
                        .arg(w.geometry.width())
                        .arg(w.geometry.height())
                        .toStdString();
        // The window the keys go to: a lost key went to a window that is not the one shown.
        if (xcb_get_input_focus_reply_t* focus =
                xcb_get_input_focus_reply(driver.connection(), xcb_get_input_focus(driver.connection()), nullptr)) {
            text += "; keyboard focus: " + std::to_string(focus->focus);
            std::free(focus);
        }
        return text + "\n" + log_text().toStdString();
    }

    // The resident runs on after the step and has reported no crash, on its output or in its logs.
    void still_running(const char* step)
    {
        const QString reports = crash_reports();
        ASSERT_EQ(run->process.state(), QProcess::Running) << "after " << step << "\n" << reports.toStdString();
        ASSERT_FALSE(reports.contains(QStringLiteral("fatal exception"))) << "after " << step << "\n"
                                                                          << reports.toStdString();
    }

    // The resident up to its registered hotkeys, the welcome wizard closed as its close button does.
    void start()
    {
        run = std::make_unique<test::ProgramRun>(QStringList{});
        ASSERT_EQ(run->process.state(), QProcess::Running);
        test::WizardCloser wizard;
        ASSERT_TRUE(wait(
            [&] {
                wizard.look();
                return log_text().contains("Start-up preload finished");
            },
            30000))
            << run->process.readAll().toStdString() << log_text().toStdString();
        for (const char* hotkey :
             {"screenshot slot 1 = ctrl+1", "clipboard slot 1 = ctrl+3", "screen_annotation slot 1 = ctrl+5"})
            ASSERT_TRUE(log_text().contains(QStringLiteral("Global hotkey registered: ") + hotkey))
                << log_text().toStdString();
    }

    // Ctrl+1 and a drag over the region: the editor covers the desktop and holds the keyboard,
    // and the release that confirms the selection reaches it before any key that follows.
    std::optional<ShownWindow> open_editor()
    {
        driver.chord({kControl}, kKey1);
        const std::optional<ShownWindow> editor =
            wait_for_focused([this](const ShownWindow& w) { return w.geometry == desktop; });
        if (!editor)
            return std::nullopt;
        drag(kDragFrom, kDragTo);
        return editor;
    }

    // A left-button drag in steps, as a hand draws.
    void drag(QPoint from, QPoint to)
    {
        driver.move_to(from.x(), from.y());
        driver.button(kLeft, true);
        driver.move_to((from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
        driver.move_to(to.x(), to.y());
        driver.button(kLeft, false);
        driver.sync();
    }
    void click(QPoint at)
    {
        driver.move_to(at.x(), at.y());
        driver.button(kLeft, true);
        driver.button(kLeft, false);
        driver.sync();
    }

    // The one file the step added to the save folder, a picture of the region.
    void expect_one_new_picture(const QStringList& before, QString* path = nullptr)
    {
        QStringList added;
        ASSERT_TRUE(wait([&] {
            added = saved();
            added.removeIf([&before](const QString& name) { return before.contains(name); });
            return !added.isEmpty();
        })) << saved().join(' ').toStdString();
        ASSERT_EQ(added.size(), 1) << added.join(' ').toStdString();
        const QString file = QDir(save_folder()).filePath(added.front());
        EXPECT_EQ(QImage(file).size(), kRegion.size());
        if (path)
            *path = file;
    }

    // Another program's copy on the clipboard, served by the test until someone takes it.
    void copy_elsewhere(const QString& text)
    {
        copies.push_back(std::make_unique<test::ClipboardOwner>(text.toUtf8()));
        ASSERT_TRUE(marker().owns());
    }
    // The program took the clipboard with a picture of the region.
    void expect_picture_copied()
    {
        ASSERT_TRUE(wait([&] { return !marker().owns(); })) << "the clipboard was never taken";
        const QImage copied = QImage::fromData(test::read_clipboard(QStringLiteral("image/png")), "PNG");
        EXPECT_EQ(copied.size(), kRegion.size());
    }

    // Ctrl+S, then the save dialog over the editor, focused.
    std::optional<ShownWindow> open_save_dialog()
    {
        driver.chord({kControl}, kKeyS);
        return wait_for_titled(kSaveDialog);
    }

    // The dialog runs over the open editor: Escape there leaves the capture as it was, the
    // rectangle tool chosen before Ctrl+S too, so the next drag draws one and Ctrl+C copies the
    // region chosen, with the rectangle.
    void save_cancelled()
    {
        const QStringList files = saved();
        ASSERT_NO_FATAL_FAILURE(copy_elsewhere(QStringLiteral("before the cancelled save")));
        const std::optional<ShownWindow> editor = open_editor();
        ASSERT_TRUE(editor) << what_was_seen();
        driver.tap(kKeyR);
        const std::optional<ShownWindow> dialog = open_save_dialog();
        ASSERT_TRUE(dialog) << what_was_seen();
        driver.tap(kEscape);
        driver.sync();
        ASSERT_TRUE(wait([&] { return !is_shown(dialog->id); })) << what_was_seen();
        ASSERT_NO_FATAL_FAILURE(still_running("Ctrl+S and Escape"));
        // Cancelling the dialog keeps the capture: the editor is back with the keyboard.
        ASSERT_TRUE(wait([&] { return test::holds_focus(driver.connection(), editor->id); })) << what_was_seen();
        EXPECT_EQ(saved(), files);
        drag(kShapeFrom, kShapeTo);
        driver.chord({kControl}, kKeyC);
        ASSERT_TRUE(wait([&] { return !is_shown(editor->id); })) << what_was_seen();
        ASSERT_NO_FATAL_FAILURE(still_running("a drag and Ctrl+C after the cancelled save"));
        ASSERT_NO_FATAL_FAILURE(expect_picture_copied());
        EXPECT_TRUE(shows_red_near(test::read_clipboard_png(), kOnShapeEdge - kRegion.topLeft()))
            << "the drag after the cancelled save drew nothing in the region copied";
        ASSERT_NO_FATAL_FAILURE(expect_one_new_picture(files));
    }

    // Two rectangles drawn, the first picked and deleted: the text tool's first click makes a
    // box that takes "Tea" (its Shift+T is a letter, not text recognition), undo and Ctrl+Y take
    // the typing back and forth, and Ctrl+A and Ctrl+C copy what the box holds, the editor open.
    void text_after_delete()
    {
        const QStringList files = saved();
        ASSERT_NO_FATAL_FAILURE(copy_elsewhere(QStringLiteral("before the text")));
        const std::optional<ShownWindow> editor = open_editor();
        ASSERT_TRUE(editor) << what_was_seen();
        driver.tap(kKeyR);
        drag(kShapeFrom, QPoint(kShapeFrom.x() + 30, kShapeTo.y()));
        drag(QPoint(kShapeTo.x() - 30, kShapeFrom.y()), kShapeTo);
        click(kOnShapeEdge);
        driver.tap(kDelete);
        driver.tap(kKeyT);
        // Near the region's top: the toolbar and the text panel stand along its lower edge.
        click(QPoint(kShapeFrom.x(), kDragFrom.y() + 8));
        driver.chord({kShift}, kKeyT);
        driver.tap(kKeyE);
        driver.tap(kKeyA);
        driver.chord({kControl}, kKeyZ);
        driver.chord({kControl}, kKeyY);
        driver.chord({kControl}, kKeyA);
        driver.chord({kControl}, kKeyC);
        ASSERT_TRUE(wait([&] { return !marker().owns(); })) << "nothing was copied from a text\n" << what_was_seen();
        EXPECT_EQ(QString::fromUtf8(test::read_clipboard(QStringLiteral("UTF8_STRING"))), QStringLiteral("Tea"));
        EXPECT_TRUE(is_shown(editor->id) && test::holds_focus(driver.connection(), editor->id)) << what_was_seen();
        ASSERT_NO_FATAL_FAILURE(still_running("typing after a deletion"));
        // Escape ends the typing; Ctrl+C then copies the picture, which shows what the Delete took.
        driver.tap(kEscape);
        ASSERT_NO_FATAL_FAILURE(copy_elsewhere(QStringLiteral("before the picture")));
        driver.chord({kControl}, kKeyC);
        driver.sync();
        ASSERT_TRUE(wait([&] { return !is_shown(editor->id); })) << what_was_seen();
        ASSERT_NO_FATAL_FAILURE(still_running("Escape and Ctrl+C after the text"));
        ASSERT_NO_FATAL_FAILURE(expect_picture_copied());
        const QImage copied = test::read_clipboard_png();
        EXPECT_FALSE(shows_red_near(copied, kOnShapeEdge - kRegion.topLeft()))
            << "the picked rectangle was not deleted";
        EXPECT_TRUE(shows_red_near(copied, QPoint(kShapeTo.x(), kOnShapeEdge.y()) - kRegion.topLeft()))
            << "the other rectangle went with it";
        // The copy is saved beside as well, written after the clipboard has it: the next step
        // counts the folder's files and must not meet this one landing late.
        ASSERT_NO_FATAL_FAILURE(expect_one_new_picture(files));
    }

    // The dialog opens with its proposed name selected in the name field: the name typed over it
    // and Enter save the file. (A proposal is the time to the second, which a walk this fast
    // would meet twice.)
    void save_written(int round)
    {
        const std::optional<ShownWindow> editor = open_editor();
        ASSERT_TRUE(editor) << what_was_seen();
        const std::optional<ShownWindow> dialog = open_save_dialog();
        ASSERT_TRUE(dialog) << what_was_seen();
        const QString name = QStringLiteral("saved%1").arg(round);
        for (const QChar c : name)
            driver.tap(c.unicode());
        driver.tap(kReturn);
        driver.sync();
        ASSERT_TRUE(wait([&] { return !is_shown(dialog->id) && !is_shown(editor->id); })) << what_was_seen();
        ASSERT_NO_FATAL_FAILURE(still_running("Ctrl+S and Enter"));
        const QString file = QDir(save_folder()).filePath(name + QStringLiteral(".png"));
        ASSERT_TRUE(wait([&] { return QFileInfo::exists(file); })) << saved().join(' ').toStdString();
        EXPECT_EQ(QImage(file).size(), kRegion.size());
    }

    void escape()
    {
        const qsizetype files = saved().size();
        ASSERT_NO_FATAL_FAILURE(copy_elsewhere(QStringLiteral("kept through Escape")));
        const std::optional<ShownWindow> editor = open_editor();
        ASSERT_TRUE(editor) << what_was_seen();
        driver.tap(kEscape);
        driver.sync();
        ASSERT_TRUE(wait([&] { return !is_shown(editor->id); })) << what_was_seen();
        ASSERT_NO_FATAL_FAILURE(still_running("Escape"));
        serve();
        EXPECT_TRUE(marker().owns()) << "Escape copies nothing";
        EXPECT_EQ(saved().size(), files);
    }

    // Ctrl+C or Enter: the picture on the clipboard and, by default, saved beside with its path.
    void copy(const char* step, const std::function<void()>& keys)
    {
        const QStringList files = saved();
        ASSERT_NO_FATAL_FAILURE(copy_elsewhere(QStringLiteral("before ") + QLatin1String(step)));
        const std::optional<ShownWindow> editor = open_editor();
        ASSERT_TRUE(editor) << what_was_seen();
        keys();
        ASSERT_TRUE(wait([&] { return !is_shown(editor->id); })) << what_was_seen();
        ASSERT_NO_FATAL_FAILURE(still_running(step));
        ASSERT_NO_FATAL_FAILURE(expect_picture_copied());
        QString file;
        ASSERT_NO_FATAL_FAILURE(expect_one_new_picture(files, &file));
        const QByteArray uris = test::read_clipboard(QStringLiteral("text/uri-list")).trimmed();
        EXPECT_EQ(QUrl(QString::fromUtf8(uris)).toLocalFile(), file);
    }

    void quick_save()
    {
        const QStringList files = saved();
        const std::optional<ShownWindow> editor = open_editor();
        ASSERT_TRUE(editor) << what_was_seen();
        driver.chord({kControl, kShift}, kKeyS);
        ASSERT_TRUE(wait([&] { return !is_shown(editor->id); })) << what_was_seen();
        ASSERT_NO_FATAL_FAILURE(still_running("Ctrl+Shift+S"));
        expect_one_new_picture(files);
    }

    // The middle button pins the region where it was taken and copies it too; on the pin Ctrl+C
    // copies it, Ctrl+S and Escape leave it as it was, Space shows its toolbar and hides it again,
    // and Escape closes it (no key table binds Ctrl+W).
    void pin()
    {
        ASSERT_NO_FATAL_FAILURE(copy_elsewhere(QStringLiteral("before the pin")));
        const std::optional<ShownWindow> editor = open_editor();
        ASSERT_TRUE(editor) << what_was_seen();
        driver.move_to(kRegion.center().x(), kRegion.center().y());
        driver.button(kMiddle, true);
        driver.button(kMiddle, false);
        driver.sync();
        const std::optional<ShownWindow> pin =
            wait_for_focused([](const ShownWindow& w) { return w.geometry == kRegion; });
        ASSERT_TRUE(pin) << what_was_seen();
        ASSERT_TRUE(wait([&] { return !is_shown(editor->id); })) << what_was_seen();
        // The keys go to the pin that holds the keyboard; the pointer leaves, so that nothing
        // shows on hovering it.
        driver.move_to(desktop.center().x(), desktop.bottom() - 100);
        ASSERT_NO_FATAL_FAILURE(still_running("the middle button"));
        ASSERT_NO_FATAL_FAILURE(expect_picture_copied());

        ASSERT_NO_FATAL_FAILURE(copy_elsewhere(QStringLiteral("before the pin's Ctrl+C")));
        driver.chord({kControl}, kKeyC);
        ASSERT_NO_FATAL_FAILURE(expect_picture_copied());
        ASSERT_NO_FATAL_FAILURE(still_running("Ctrl+C on the pin"));

        // Escape on its save dialog goes back to the pin, which keeps the keyboard.
        const qsizetype files = saved().size();
        const std::optional<ShownWindow> dialog = open_save_dialog();
        ASSERT_TRUE(dialog) << what_was_seen();
        driver.tap(kEscape);
        driver.sync();
        ASSERT_TRUE(wait([&] { return !is_shown(dialog->id); })) << what_was_seen();
        ASSERT_TRUE(wait([&] { return test::holds_focus(driver.connection(), pin->id); })) << what_was_seen();
        EXPECT_EQ(saved().size(), files);
        ASSERT_NO_FATAL_FAILURE(still_running("Ctrl+S and Escape on the pin"));

        // The toolbar is a new window, a row along the pin's lower or upper edge.
        std::vector<xcb_window_t> before;
        for (const ShownWindow& w : shown())
            before.push_back(w.id);
        const auto pin_toolbar = [&](const ShownWindow& w) {
            const bool along = w.geometry.top() >= pin->geometry.bottom() || w.geometry.bottom() <= pin->geometry.top();
            return std::find(before.begin(), before.end(), w.id) == before.end() && along &&
                   w.geometry.width() > w.geometry.height();
        };
        driver.tap(kSpace);
        driver.sync();
        std::optional<ShownWindow> toolbar;
        ASSERT_TRUE(wait([&] { return (toolbar = shown_where(pin_toolbar)).has_value(); })) << what_was_seen();
        ASSERT_NO_FATAL_FAILURE(still_running("Space on the pin"));
        driver.tap(kSpace);
        driver.sync();
        ASSERT_TRUE(wait([&] { return !is_shown(toolbar->id); })) << what_was_seen();
        ASSERT_NO_FATAL_FAILURE(still_running("Space again on the pin"));

        driver.tap(kEscape);
        driver.sync();
        ASSERT_TRUE(wait([&] { return !is_shown(pin->id); })) << what_was_seen();
        ASSERT_NO_FATAL_FAILURE(still_running("Escape on the pin"));
    }

    // Ctrl+3 and Escape close the history; Ctrl+3 and Enter paste its newest row onto the
    // clipboard: a copy made elsewhere, which the history has read before it opens the first time
    // and so has stored by the time it opens again (nothing outside the program shows the store).
    void history(int round)
    {
        const QString text = QStringLiteral("copied elsewhere for the history in round %1").arg(round);
        ASSERT_NO_FATAL_FAILURE(copy_elsewhere(text));
        ASSERT_TRUE(wait([&] { return marker().served() > 0; })) << "the history never read the copy";

        driver.chord({kControl}, kKey3);
        const std::optional<ShownWindow> closed = wait_for_titled(kHistory);
        ASSERT_TRUE(closed) << what_was_seen();
        driver.tap(kEscape);
        driver.sync();
        ASSERT_TRUE(wait([&] { return !is_shown(closed->id); })) << what_was_seen();
        ASSERT_NO_FATAL_FAILURE(still_running("Ctrl+3 and Escape"));
        serve();
        EXPECT_TRUE(marker().owns()) << "Escape pastes nothing";

        driver.chord({kControl}, kKey3);
        const std::optional<ShownWindow> pasting = wait_for_titled(kHistory);
        ASSERT_TRUE(pasting) << what_was_seen();
        driver.tap(kReturn);
        driver.sync();
        ASSERT_TRUE(wait([&] { return !is_shown(pasting->id) && !marker().owns(); })) << what_was_seen();
        ASSERT_NO_FATAL_FAILURE(still_running("Ctrl+3 and Enter"));
        EXPECT_EQ(QString::fromUtf8(test::read_clipboard(QStringLiteral("UTF8_STRING"))), text);
    }

    // Ctrl+5 lays the drawing layer over the desktop, letting clicks through; the pen makes it
    // take them, Escape gives them back, and Ctrl+5 removes the layer and its toolbar.
    void annotation()
    {
        driver.chord({kControl}, kKey5);
        std::optional<ShownWindow> layer, toolbar;
        ASSERT_TRUE(wait([&] {
            layer = shown_where([](const ShownWindow& w) { return w.title == kLayer; });
            toolbar = shown_where([](const ShownWindow& w) { return w.title == kLayerToolbar; });
            return layer && toolbar && test::lets_clicks_through(driver.connection(), layer->id);
        })) << what_was_seen();
        ASSERT_NO_FATAL_FAILURE(still_running("Ctrl+5"));
        // Read once the toolbar looks the same twice in a row: a compositor may still fade it in.
        std::optional<QPoint> pen;
        std::vector<std::uint32_t> looks;
        ASSERT_TRUE(wait([&] {
            std::vector<std::uint32_t> now = test::root_pixels(driver.connection(), toolbar->geometry);
            const bool settled = !now.empty() && now == looks;
            looks = std::move(now);
            return settled && (pen = pen_on(looks, toolbar->geometry)).has_value();
        })) << what_was_seen();
        driver.move_to(pen->x(), pen->y());
        driver.button(kLeft, true);
        driver.button(kLeft, false);
        driver.sync();
        ASSERT_TRUE(wait([&] { return !test::lets_clicks_through(driver.connection(), layer->id); }))
            << "the pen did not start drawing\n"
            << what_was_seen();
        driver.tap(kEscape);
        driver.sync();
        ASSERT_TRUE(wait([&] { return test::lets_clicks_through(driver.connection(), layer->id); }))
            << "Escape did not give the clicks back\n"
            << what_was_seen();
        ASSERT_NO_FATAL_FAILURE(still_running("Escape while drawing"));
        driver.chord({kControl}, kKey5);
        ASSERT_TRUE(wait([&] { return !is_shown(layer->id) && !is_shown(toolbar->id); })) << what_was_seen();
        ASSERT_NO_FATAL_FAILURE(still_running("Ctrl+5 again"));
    }

    test::Sandbox sandbox;
    test::X11Driver driver;
    QRect desktop;
    std::unique_ptr<test::ProgramRun> run;
    std::vector<std::unique_ptr<test::ClipboardOwner>> copies;
    QByteArray output;
};

TEST_F(EverydayRoads, OneResidentWalksEachRoadThreeTimes)
{
    ASSERT_NO_FATAL_FAILURE(start());
    QElapsedTimer walk;
    walk.start();
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(QStringLiteral("round %1").arg(round).toStdString());
        ASSERT_NO_FATAL_FAILURE(save_cancelled());
        ASSERT_NO_FATAL_FAILURE(save_written(round));
        ASSERT_NO_FATAL_FAILURE(text_after_delete());
        ASSERT_NO_FATAL_FAILURE(escape());
        ASSERT_NO_FATAL_FAILURE(copy("Ctrl+C", [this] { driver.chord({kControl}, kKeyC); }));
        ASSERT_NO_FATAL_FAILURE(quick_save());
        ASSERT_NO_FATAL_FAILURE(pin());
        ASSERT_NO_FATAL_FAILURE(copy("Enter", [this] {
            driver.tap(kReturn);
            driver.sync();
        }));
        ASSERT_NO_FATAL_FAILURE(history(round));
        ASSERT_NO_FATAL_FAILURE(annotation());
    }
    std::cout << "The walk took " << walk.elapsed() << " ms for " << kRounds << " rounds.\n";
    run->process.terminate();
    EXPECT_EQ(run->finish(20000), 0) << what_was_seen();
}

} // namespace velqa::everyday_roads_process_test
