// The history window over a real store on the test desktop: its stored geometry, the rows it
// mirrors from the controller, the paused search, the filter row, the in-app keys and, with
// VELQA_PICTURE_DIR set, its pictures in the light and dark themes at 100 % and 150 %.
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/clipboard_item_delegate.h"
#include "clipboard/history/clipboard_mouse_controller.h"
#include "clipboard/history/clipboard_window.h"
#include "clipboard/history/history_actions.h"
#include "clipboard/history/history_filters.h"
#include "clipboard/history/history_search_row.h"
#include "clipboard/history/selection_manager.h"
#include "clipboard/system_clipboard_link.h"
#include "clipboard/theme/theme_manager.h"
#include "clipboard_reader.h"
#include "input/shortcut_manager.h"
#include "platform/fake/fake_integration.h"
#include "platform/integration.h"
#include "tests/clipboard/manager_fixture.h"
#include "tests/support/gallery_page.h"
#include "ui/kit/inputs.h"
#include "ui/kit/standard_dialog.h"
#include "ui/ui_scale_manager.h"
#include "wait_until.h"

#include <QApplication>
#include <QBuffer>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFrame>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Takes the links the desktop would open, so nothing starts a browser.
class OpenedUrls : public QObject {
    Q_OBJECT

  public:
    explicit OpenedUrls(const QString& scheme) : scheme_(scheme)
    {
        QDesktopServices::setUrlHandler(scheme_, this, "open");
    }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(scheme_); }

    QList<QUrl> urls;

  private:
    QString scheme_;

  public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

using velqa::clipboard::ClipboardItem;
using velqa::clipboard::ClipboardWindow;
using velqa::test::wait_until;

class WindowTest : public velqa::test::ManagerTest {
  protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        // The keystroke into another window is the paste hand-over's; here the clipboard shows it.
        settings()->set_value(QStringLiteral("clipboard_auto_paste"), false);
        settings()->set_value(QStringLiteral("clipboard_close_after_paste"), true);
        settings()->set_value(QStringLiteral("clipboard_preserve_search"), false);
        velqa::clipboard::ThemeManager::instance()->set_theme(QStringLiteral("light"));
        QSettings(settings()->store()->fileName(), QSettings::IniFormat).remove(QStringLiteral("clipboard_window"));
        velqa::ShortcutManager::instance()->candidate_windows_source = [this] {
            return window ? QList<QWidget*>{window.get()} : QList<QWidget*>{};
        };
    }

    void TearDown() override
    {
        window.reset();
        velqa::UIScaleManager::instance()->set_percent(100);
        ManagerTest::TearDown();
    }

    static velqa::ToolSettingsManager* settings() { return world().settings; }

    ClipboardWindow& open()
    {
        if (!window)
            window = std::make_unique<ClipboardWindow>();
        window->show();
        EXPECT_TRUE(wait_until([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
        return *window;
    }

    // The ids the list shows, top to bottom.
    QList<qint64> rows() const
    {
        QList<qint64> ids;
        for (int row = 0; row < window->list()->count(); ++row)
            ids.push_back(window->list()->item(row)->data(Qt::UserRole).toLongLong());
        return ids;
    }

    // Adds texts oldest first, so the last one is the newest row.
    QList<qint64> add_texts(const QStringList& texts)
    {
        QList<qint64> ids;
        for (const QString& text : texts)
            ids.push_front(add(text));
        return ids;
    }

    // The store writes the pastes to the test desktop's clipboard.
    velqa::clipboard::SystemClipboardLink link{velqa::platform::integration().clipboard()};
    std::unique_ptr<ClipboardWindow> window;
};

TEST_F(WindowTest, GeometryStartsAtItsDefaultsAndComesBackAfterARestart)
{
    ClipboardWindow& first = open();
    EXPECT_EQ(first.size(), QSize(450, 600));
    EXPECT_EQ(first.minimumSize(), QSize(390, 400));
    const QPoint moved(123, 117);
    first.move(moved);
    first.resize(520, 640);
    ASSERT_TRUE(wait_until([&] { return first.size() == QSize(520, 640) && first.pos() == moved; }));
    first.close();
    window.reset();

    settings()->set_value(QStringLiteral("clipboard_open_position"), QStringLiteral("previous"));
    ClipboardWindow& second = open();
    EXPECT_EQ(second.size(), QSize(520, 640));
    EXPECT_TRUE(wait_until([&] { return second.pos() == moved; }))
        << second.x() << "," << second.y() << " moved " << moved.x() << "," << moved.y();
    settings()->set_value(QStringLiteral("clipboard_open_position"), QStringLiteral("cursor"));
}

TEST_F(WindowTest, StoredGeometryThatIsNoNumberFallsBackToTheDefaults)
{
    {
        QSettings store(settings()->store()->fileName(), QSettings::IniFormat);
        store.beginGroup(QStringLiteral("clipboard_window"));
        store.setValue(QStringLiteral("window/width"), QStringLiteral("wide"));
        store.setValue(QStringLiteral("window/height"), -5);
        store.setValue(QStringLiteral("window/x"), QStringLiteral("left"));
    }
    ClipboardWindow& shown = open();
    EXPECT_EQ(shown.size(), QSize(450, 600));
}

// Translucent pixels come out black without a compositor: the window is then opaque with square
// corners, and only a compositor gets the see-through background and the rounded corners.
TEST_F(WindowTest, WithoutACompositorTheWindowIsOpaqueWithSquareCorners)
{
    settings()->set_value(QStringLiteral("clipboard_window_opacity"), 20);
    for (const bool compositor : {true, false}) {
        SCOPED_TRACE(compositor ? "compositor" : "no compositor");
        velqa::platform::FakeIntegration platform;
        platform.windows->compositor = compositor;
        {
            const velqa::platform::IntegrationScope scope(platform);
            window = std::make_unique<ClipboardWindow>();
        }
        EXPECT_EQ(window->testAttribute(Qt::WA_TranslucentBackground), compositor);
        ClipboardWindow& shown = open();
        const QImage picture = shown.grab().toImage();
        const QColor corner = picture.pixelColor(0, 0);
        // Inside the frame, in the empty list: the background alone.
        const QColor inside = picture.pixelColor(picture.width() - 20, picture.height() / 2);
        if (compositor) {
            EXPECT_LT(corner.alpha(), 64) << "a rounded corner leaves the square's tip clear";
            EXPECT_LT(inside.alpha(), 255) << "the opacity setting shows through";
        } else {
            EXPECT_EQ(corner.alpha(), 255);
            EXPECT_EQ(inside.alpha(), 255);
        }
        window.reset();
    }
}

TEST_F(WindowTest, ListFollowsTheLoadedRowsAndEveryChangeOfThem)
{
    QStringList texts;
    for (int i = 0; i < 60; ++i)
        texts << QStringLiteral("entry %1").arg(i);
    const QList<qint64> ids = add_texts(texts);
    ClipboardWindow& shown = open();
    // One page: the rows more than fill the list, so no further page is asked for.
    ASSERT_TRUE(wait_until([&] { return shown.list()->count() == velqa::clipboard::ClipboardController::kPageSize; }));
    EXPECT_EQ(rows(), ids.mid(0, velqa::clipboard::ClipboardController::kPageSize));

    // A new capture goes on top.
    const qint64 fresh = add(QStringLiteral("hello world"));
    emit shown.new_item_received(manager().item(fresh));
    ASSERT_TRUE(wait_until([&] { return !rows().isEmpty() && rows().front() == fresh; }));

    // A deleted row leaves, the cursor on it goes with it.
    shown.selection()->set_cursor_row(1);
    ASSERT_TRUE(shown.controller()->edits().delete_item(ids[0]));
    EXPECT_FALSE(rows().contains(ids[0]));
    EXPECT_EQ(rows().front(), fresh);
    EXPECT_EQ(shown.selection()->current_item_id(), std::nullopt);

    // Scrolling to the end loads the next page below the first.
    shown.list()->verticalScrollBar()->setValue(shown.list()->verticalScrollBar()->maximum());
    ASSERT_TRUE(wait_until([&] { return shown.list()->count() > velqa::clipboard::ClipboardController::kPageSize; }));
    EXPECT_EQ(rows().back(), ids.back());
}

TEST_F(WindowTest, ListWithoutAScrollBarAsksForAtMostThreeMorePages)
{
    QStringList texts;
    for (int i = 0; i < 200; ++i)
        texts << QStringLiteral("e%1").arg(i);
    add_texts(texts);
    // Hidden, the list shows no scroll bar however many rows it holds.
    window = std::make_unique<ClipboardWindow>();
    window->controller()->pages().reload();
    constexpr int kPage = velqa::clipboard::ClipboardController::kPageSize;
    ASSERT_TRUE(wait_until([&] { return window->list()->count() == 4 * kPage; }));
    // Each further page would be asked for on the next turn of the event loop: two turns pass.
    for (int turn = 0; turn < 2; ++turn) {
        bool turned = false;
        QTimer::singleShot(0, [&] { turned = true; });
        ASSERT_TRUE(wait_until([&] { return turned; }));
    }
    EXPECT_EQ(window->list()->count(), 4 * kPage);
    // A fresh load gives the budget back.
    window->controller()->pages().reload();
    ASSERT_TRUE(wait_until([&] { return window->list()->count() == 4 * kPage; }));
}

TEST_F(WindowTest, SearchWaitsForTheTypingToPauseAndEmptiesOnHide)
{
    add_texts({QStringLiteral("apple pie"), QStringLiteral("banana"), QStringLiteral("apple tart")});
    ClipboardWindow& shown = open();
    ASSERT_TRUE(wait_until([&] { return shown.list()->count() == 3; }));
    QTest::keyClicks(shown.search()->edit(), QStringLiteral("apple"));
    // Still the whole list right after the keys; the search follows the pause.
    EXPECT_EQ(shown.list()->count(), 3);
    ASSERT_TRUE(wait_until([&] { return shown.list()->count() == 2; }));
    EXPECT_EQ(shown.controller()->pages().search_text(), std::optional(QStringLiteral("apple")));

    shown.hide();
    EXPECT_TRUE(shown.search()->edit()->text().isEmpty());
    shown.show();
    ASSERT_TRUE(wait_until([&] { return shown.list()->count() == 3; }));
}

TEST_F(WindowTest, ClosingTheFiltersResetsTypeAndDates)
{
    ClipboardWindow& shown = open();
    shown.search()->set_filters_open(true);
    EXPECT_TRUE(shown.search()->filter_row()->isVisible());
    shown.search()->filter_type_menu()->actions().at(5)->trigger();
    EXPECT_EQ(shown.controller()->pages().kind_filter(), std::optional(QStringLiteral("image")));
    EXPECT_EQ(shown.search()->filter_type_button()->text(), velqa::clipboard::filter_type_label(5));
    shown.search()->start_date_edit()->setDate(QDate(2024, 1, 5));
    shown.search()->end_date_edit()->setDate(QDate(2024, 1, 31));
    shown.search()->validate_date_range();
    ASSERT_TRUE(shown.controller()->pages().date_range());

    shown.search()->set_filters_open(false);
    EXPECT_FALSE(shown.search()->filter_row()->isVisible());
    EXPECT_EQ(shown.controller()->pages().kind_filter(), std::nullopt);
    EXPECT_EQ(shown.controller()->pages().date_range(), std::nullopt);
    EXPECT_EQ(shown.search()->filter_type_button()->text(), velqa::clipboard::filter_type_label(0));
    const auto [start, end] = velqa::clipboard::default_filter_dates(QDate::currentDate());
    EXPECT_EQ(shown.search()->start_date_edit()->date(), start);
    EXPECT_EQ(shown.search()->end_date_edit()->date(), end);
}

TEST_F(WindowTest, RefusedDateRangeMarksBothEditsUntilAValidOne)
{
    ClipboardWindow& shown = open();
    shown.search()->set_filters_open(true);
    struct Case {
        QDate start;
        QDate end;
        bool refused;
    };
    const Case cases[] = {
        {QDate(2024, 3, 1), QDate(2024, 2, 1), true},
        {QDate(2024, 1, 5), QDate(2024, 1, 31), false},
        {QDate(2024, 1, 31), QDate(2024, 1, 31), false},
    };
    for (const Case& c : cases) {
        shown.search()->start_date_edit()->setDate(c.start);
        shown.search()->end_date_edit()->setDate(c.end);
        shown.search()->validate_date_range();
        EXPECT_EQ(shown.search()->start_date_edit()->property("hasError").toBool(), c.refused)
            << c.start.toString().toStdString();
        EXPECT_EQ(shown.search()->end_date_edit()->property("hasError").toBool(), c.refused);
    }
}

TEST_F(WindowTest, FilterGroupThatNamesAKindFixesTheTypeButton)
{
    struct Case {
        QString kind;
        int shown_index;
    };
    const Case cases[] = {{QStringLiteral("image"), 5}, {QStringLiteral("file:document"), 0}};
    ClipboardWindow& shown = open();
    for (const Case& c : cases) {
        velqa::clipboard::FilterRule rule;
        rule.kind = c.kind;
        const auto group =
            manager().create_group(QStringLiteral("only ") + c.kind, std::nullopt, std::nullopt, 3, rule);
        ASSERT_TRUE(group);
        shown.controller()->pages().set_current_group(*group);
        shown.search()->update_filter_type_button();
        EXPECT_EQ(shown.search()->filter_type_button()->text(), velqa::clipboard::filter_type_label(c.shown_index));
        EXPECT_FALSE(shown.search()->filter_type_button()->isEnabled());
        EXPECT_EQ(shown.search()->filter_type_button()->toolTip(), velqa::clipboard::filter_type_tool_tip(true));
    }
    shown.controller()->pages().set_current_group(std::nullopt);
    shown.search()->update_filter_type_button();
    EXPECT_TRUE(shown.search()->filter_type_button()->isEnabled());
}

TEST_F(WindowTest, KeysPasteThePickedRowAndEscapeUnmarksBeforeClosing)
{
    const QList<qint64> ids = add_texts({QStringLiteral("third"), QStringLiteral("second"), QStringLiteral("first")});
    ClipboardWindow& shown = open();
    ASSERT_TRUE(wait_until([&] { return shown.list()->count() == 3; }));

    // With marks a pick key pastes nothing; Escape clears the marks and keeps the window.
    shown.selection()->toggle_mark(ids[0]);
    QTest::keyClick(shown.list(), Qt::Key_2);
    EXPECT_TRUE(shown.isVisible());
    QTest::keyClick(shown.list(), Qt::Key_Escape);
    EXPECT_EQ(shown.selection()->mark_count(), 0);
    EXPECT_TRUE(shown.isVisible());

    // In the search box the digit is typed, not picked. Keys reach the box only once the window
    // is active, which the window manager decides a moment after the window shows.
    shown.activateWindow();
    shown.search()->edit()->setFocus();
    ASSERT_TRUE(wait_until([&] { return shown.search()->edit()->hasFocus(); }));
    QTest::keyClick(shown.search()->edit(), Qt::Key_2);
    EXPECT_EQ(shown.search()->edit()->text(), QStringLiteral("2"));
    shown.search()->edit()->clear();
    ASSERT_TRUE(wait_until([&] { return shown.list()->count() == 3; }));

    shown.list()->setFocus();
    QTest::keyClick(shown.list(), Qt::Key_2);
    ASSERT_TRUE(wait_until([&] { return velqa::test::read_clipboard(QStringLiteral("UTF8_STRING")) == "second"; }));
    EXPECT_TRUE(wait_until([&] { return !shown.isVisible(); }));

    // Enter right after opening takes the newest row; Escape without marks closes.
    open();
    ASSERT_TRUE(wait_until([&] { return shown.list()->count() == 3; }));
    QTest::keyClick(shown.list(), Qt::Key_Escape);
    EXPECT_FALSE(shown.isVisible());
    open();
    ASSERT_TRUE(wait_until([&] { return shown.list()->count() == 3; }));
    QTest::keyClick(shown.list(), Qt::Key_Return);
    ASSERT_TRUE(wait_until([&] {
        return velqa::test::read_clipboard(QStringLiteral("UTF8_STRING")) == manager().item(rows().front())->content;
    }));
}

TEST_F(WindowTest, ClicksRunTheBoundMouseActionOrMark)
{
    const QList<qint64> ids = add_texts({QStringLiteral("older"), QStringLiteral("newer")});
    const auto centre_of = [&](int row) { return window->list()->visualItemRect(window->list()->item(row)).center(); };
    QWidget* viewport = nullptr;
    const auto reopen = [&] {
        ClipboardWindow& shown = open();
        EXPECT_TRUE(wait_until([&] { return shown.list()->count() == 2; }));
        viewport = shown.list()->viewport();
    };

    // Ctrl marks instead of pasting; with marks a plain click toggles too, Shift marks a range.
    reopen();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, centre_of(1));
    EXPECT_EQ(window->selection()->marked_ids(), QList<qint64>{ids[1]});
    QTest::mouseClick(viewport, Qt::LeftButton, {}, centre_of(1));
    EXPECT_EQ(window->selection()->mark_count(), 0);
    EXPECT_TRUE(window->isVisible());

    // Pressing and releasing on different rows is no click.
    QTest::mousePress(viewport, Qt::LeftButton, {}, centre_of(0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre_of(1));
    EXPECT_TRUE(window->isVisible());

    // The default binding: a left click pastes at once.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, centre_of(1));
    ASSERT_TRUE(wait_until([&] { return velqa::test::read_clipboard(QStringLiteral("UTF8_STRING")) == "older"; }));
    EXPECT_FALSE(window->isVisible());

    // Bound to a double click, a single click is held back and never pastes.
    settings()->set_value(QStringLiteral("mouse_clipboard_paste"), QStringLiteral("doubleleft"));
    reopen();
    // "older" went to the top with its paste: the second row now holds "newer".
    ASSERT_EQ(rows(), (QList<qint64>{ids[1], ids[0]}));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, centre_of(1));
    EXPECT_TRUE(window->mouse()->has_pending_click());
    ASSERT_TRUE(wait_until([&] { return !window->mouse()->has_pending_click(); }));
    EXPECT_TRUE(window->isVisible());
    // The widget-level double click: the click, then the double-click press and its release.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, centre_of(1));
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, centre_of(1));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre_of(1));
    ASSERT_TRUE(wait_until([&] { return velqa::test::read_clipboard(QStringLiteral("UTF8_STRING")) == "newer"; }));
    EXPECT_FALSE(window->isVisible());
    settings()->set_value(QStringLiteral("mouse_clipboard_paste"), QStringLiteral("left"));
}

TEST_F(WindowTest, MarkedRowsPasteMergedInListOrder)
{
    const QList<qint64> ids = add_texts({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")});
    ClipboardWindow& shown = open();
    ASSERT_TRUE(wait_until([&] { return shown.list()->count() == 3; }));
    shown.selection()->toggle_mark(ids[0]);
    shown.selection()->toggle_mark(ids[2]);
    QTest::keyClick(shown.list(), Qt::Key_Return);
    // Linux programs read LF line ends; a CR would show as a glyph at the end of "gamma".
    QByteArray merged;
    EXPECT_TRUE(wait_until([&] {
        merged = velqa::test::read_clipboard(QStringLiteral("UTF8_STRING"));
        return merged == "gamma\nalpha";
    })) << QByteArray(merged).replace("\r", "\\r").toStdString();
    EXPECT_EQ(shown.selection()->mark_count(), 0);
}

TEST_F(WindowTest, StitchTooLargeIsRefusedAndLeavesTheClipboard)
{
    const qint64 before = add(QStringLiteral("kept on the clipboard"));
    const qint64 first = add(QStringLiteral("[8000x4000]"), QStringLiteral("image"));
    const qint64 second = add(QStringLiteral("[8000x4000]"), QStringLiteral("image"));
    ClipboardWindow& shown = open();
    ASSERT_TRUE(wait_until([&] { return shown.list()->count() == 3; }));
    ASSERT_TRUE(shown.controller()->paste().paste_item(before));
    ASSERT_TRUE(wait_until(
        [&] { return velqa::test::read_clipboard(QStringLiteral("UTF8_STRING")) == "kept on the clipboard"; }));
    shown.selection()->toggle_mark(first);
    shown.selection()->toggle_mark(second);

    QString title, text;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(
            wait_until([&] { return qobject_cast<velqa::StandardDialog*>(QApplication::activeModalWidget()); }));
        auto* dialog = qobject_cast<velqa::StandardDialog*>(QApplication::activeModalWidget());
        title = dialog->title_label->text();
        text = dialog->text_label->text();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(shown.actions()->paste_selection());
    EXPECT_EQ(title, QStringLiteral("Images Too Large"));
    EXPECT_EQ(text, QStringLiteral("The stitched image would be too large. Select fewer images."));
    EXPECT_EQ(shown.selection()->mark_count(), 2);
    EXPECT_EQ(velqa::test::read_clipboard(QStringLiteral("UTF8_STRING")), "kept on the clipboard");
}

TEST_F(WindowTest, HoveringMovesTheCursorSoEnterPastesTheHoveredRow)
{
    const QList<qint64> ids = add_texts({QStringLiteral("under the pointer"), QStringLiteral("top row")});
    ClipboardWindow& shown = open();
    ASSERT_TRUE(wait_until([&] { return shown.list()->count() == 2; }));
    // The move as the viewport receives it, wherever the desktop's pointer happens to be.
    QWidget* viewport = shown.list()->viewport();
    const QPoint at = shown.list()->visualItemRect(shown.list()->item(1)).center();
    QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    ASSERT_TRUE(wait_until([&] { return shown.selection()->current_item_id() == ids[1]; }));
    QTest::keyClick(shown.list(), Qt::Key_Return);
    ASSERT_TRUE(
        wait_until([&] { return velqa::test::read_clipboard(QStringLiteral("UTF8_STRING")) == "under the pointer"; }));
}

TEST_F(WindowTest, LosingTheActivationHidesOnlyForAnotherWindowAndOnlyWhenPastesClose)
{
    ClipboardWindow& shown = open();
    shown.activateWindow();
    ASSERT_TRUE(wait_until([&] { return shown.windowHandle() && shown.windowHandle()->isActive(); }));

    // Its own dialog keeps it open.
    QWidget own(&shown, Qt::Dialog);
    own.show();
    own.activateWindow();
    ASSERT_TRUE(wait_until([&] { return own.windowHandle() && own.windowHandle()->isActive(); }));
    shown.hide_if_inactive();
    EXPECT_TRUE(shown.isVisible());
    own.close();

    QWidget other;
    other.resize(200, 100);
    settings()->set_value(QStringLiteral("clipboard_close_after_paste"), false);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(wait_until([&] { return other.windowHandle() && other.windowHandle()->isActive(); }));
    shown.hide_if_inactive();
    EXPECT_TRUE(shown.isVisible());

    settings()->set_value(QStringLiteral("clipboard_close_after_paste"), true);
    shown.activateWindow();
    ASSERT_TRUE(wait_until([&] { return shown.windowHandle() && shown.windowHandle()->isActive(); }));
    other.activateWindow();
    EXPECT_TRUE(wait_until([&] { return !shown.isVisible(); }));
}

// The hotkey pressed again right after a paste closed the window: the check that the old
// showing's loss of activation left behind must not hide the new showing.
TEST_F(WindowTest, AReopenRightAfterLosingTheActivationStaysOpen)
{
    ClipboardWindow& shown = open();
    shown.activateWindow();
    ASSERT_TRUE(wait_until([&] { return shown.windowHandle() && shown.windowHandle()->isActive(); }));
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(wait_until([&] { return !shown.isActiveWindow(); }));
    shown.close();
    shown.show();
    // Past the window's own 100 ms check: timers fire in the order they fall due.
    bool later = false;
    QTimer::singleShot(400, [&] { later = true; });
    ASSERT_TRUE(wait_until([&] { return later; }));
    EXPECT_TRUE(shown.isVisible());
}

TEST_F(WindowTest, UpAndDownInTheSearchBoxMoveTheListCursor)
{
    const QList<qint64> ids = add_texts({QStringLiteral("two"), QStringLiteral("one")});
    ClipboardWindow& shown = open();
    ASSERT_TRUE(wait_until([&] { return shown.list()->count() == 2; }));
    shown.activateWindow();
    ASSERT_TRUE(wait_until([&] { return shown.windowHandle() && shown.windowHandle()->isActive(); }));
    shown.search()->edit()->setFocus();
    QTest::keyClick(shown.search()->edit(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(shown.selection()->current_item_id(), ids[1]);
    EXPECT_TRUE(shown.list()->hasFocus());
}

TEST_F(WindowTest, SavedDisplaySettingsReachTheOpenWindow)
{
    ClipboardWindow& shown = open();
    struct Lines {
        int asked;
        int kept;
    };
    for (const Lines& lines : {Lines{0, 1}, Lines{3, 3}, Lines{9, 5}}) {
        shown.apply_display_lines(lines.asked);
        EXPECT_EQ(settings()->value(QStringLiteral("clipboard_display_lines")).toInt(), lines.kept) << lines.asked;
        EXPECT_EQ(shown.delegate()->display_lines, lines.kept);
    }
    struct Size {
        QString stored;
        QString read_back;
        int level;
    };
    for (const Size& size : {Size{QStringLiteral("large"), QStringLiteral("large"), 3},
                             Size{QStringLiteral("huge"), QStringLiteral("small"), 1}}) {
        settings()->set_value(QStringLiteral("clipboard_image_size"), size.stored);
        shown.on_settings_changed({QStringLiteral("clipboard_image_size")});
        EXPECT_EQ(shown.delegate()->image_size_mode, size.level) << size.stored.toStdString();
        EXPECT_EQ(settings()->value(QStringLiteral("clipboard_image_size")).toString(), size.read_back);
    }
    settings()->set_value(QStringLiteral("clipboard_image_size"), QStringLiteral("small"));
    settings()->set_value(QStringLiteral("clipboard_show_metadata"), false);
    shown.on_settings_changed({QStringLiteral("clipboard_show_metadata")});
    EXPECT_FALSE(shown.delegate()->show_metadata);
    settings()->set_value(QStringLiteral("clipboard_show_metadata"), true);
}

// One-line rows share one height, which the list then takes from its first row; more lines and
// another font must still give every row the height its painter asks for.
TEST_F(WindowTest, RowHeightsFollowTheLinesAndTheFontWhereRowsShareOneHeight)
{
    settings()->set_value(QStringLiteral("clipboard_display_lines"), 1);
    add(QStringLiteral("short"));
    add(QStringLiteral("first line\nsecond line\nthird line"));
    ClipboardWindow& shown = open();
    ASSERT_TRUE(wait_until([&] { return shown.list()->count() == 2; }));
    QListWidget* list = shown.list();
    const auto height = [list](int row) { return list->visualItemRect(list->item(row)).height(); };
    const int one_line = height(0);
    EXPECT_EQ(height(1), one_line);

    shown.apply_display_lines(3);
    EXPECT_GT(height(0), height(1)) << "three lines of text above one";

    shown.apply_display_lines(1);
    EXPECT_EQ(height(0), one_line);
    emit velqa::clipboard::ThemeManager::instance()->font_size_changed(30);
    EXPECT_GT(height(0), one_line);
    EXPECT_EQ(height(1), height(0));
    emit velqa::clipboard::ThemeManager::instance()->font_size_changed(17);
    EXPECT_EQ(height(1), one_line);

    // A saved opacity reaches the open window too: 60 % see-through leaves 102 of 255.
    const int opacity = settings()->value(QStringLiteral("clipboard_window_opacity")).toInt();
    emit velqa::clipboard::ThemeManager::instance()->opacity_changed(60);
    const auto* frame = shown.findChild<QFrame*>(QStringLiteral("mainContainer"));
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->styleSheet().contains(QStringLiteral("rgba(255, 255, 255, 102)")))
        << frame->styleSheet().toStdString();
    emit velqa::clipboard::ThemeManager::instance()->opacity_changed(opacity);
}

TEST_F(WindowTest, HidingGroupedItemsReloadsOnlyTheWholeHistory)
{
    ClipboardWindow& shown = open();
    int loads = 0;
    QObject::connect(&shown.controller()->pages(), &velqa::clipboard::HistoryPages::load_completed, &shown,
                     [&] { ++loads; });
    const auto group = manager().create_group(QStringLiteral("notes"), std::nullopt, std::nullopt, 0, std::nullopt);
    ASSERT_TRUE(group);
    shown.controller()->pages().set_current_group(*group);
    loads = 0;
    shown.on_settings_changed({QStringLiteral("clipboard_hide_grouped_in_history")});
    EXPECT_EQ(loads, 0);
    shown.controller()->pages().set_current_group(std::nullopt);
    loads = 0;
    shown.on_settings_changed({QStringLiteral("clipboard_hide_grouped_in_history")});
    EXPECT_EQ(loads, 1);
}

// A small picture of its own for each copy, as a data URL the way the store gives thumbnails.
QString thumbnail_of(qint64 id)
{
    QImage picture(48, 32, QImage::Format_RGB32);
    picture.fill(QColor::fromRgb(QRgb(0xff000000u | quint32(id * 2654435761u))));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// A copy of each kind the open window is told of, as the capture reports it: a stored text whose
// record is dressed as that kind, so that the row draws what such a copy draws.
ClipboardItem dressed_copy(const ClipboardItem& stored, int kind)
{
    ClipboardItem item = stored;
    if (kind == 1) {
        item.html_content = QStringLiteral("<p>%1 <b>bold</b> &eacute;</p>").arg(stored.content);
    } else if (kind == 2) {
        item.content_type = velqa::clipboard::ContentKind::Image;
        item.image_id = QStringLiteral("image-%1").arg(stored.id);
        item.thumbnail = thumbnail_of(stored.id);
    } else if (kind == 3) {
        item.content_type = velqa::clipboard::ContentKind::File;
        item.content = QStringLiteral(R"({"files":["/home/user/a-%1.txt","/home/user/b-%1.png"]})").arg(stored.id);
    }
    return item;
}

// With the window open, each copy adds a row only while the store keeps that many: once the history
// is full the rows of the items it lets go go too, whatever the kind. What the rows decoded to
// draw goes when the window hides.
TEST_F(WindowTest, AnOpenWindowThroughManyCopiesHoldsNoMoreRowsThanTheStoreKeeps)
{
    constexpr int kLimit = 150;
    const velqa::test::ScopedHistoryLimit limit(kLimit);
    const qint64 pinned = add(QStringLiteral("pinned for good"));
    ASSERT_TRUE(manager().toggle_pin(pinned));
    // The walk takes half a minute: a focus change on a busy desktop must not hide the window,
    // which would stop its rows for a reason this test is not about.
    settings()->set_value(QStringLiteral("clipboard_close_after_paste"), false);

    ClipboardWindow& shown = open();
    int made = 0;
    const auto copy = [&](int kind, int copies) {
        for (int k = 0; k < copies; ++k) {
            const std::optional<ClipboardItem> stored = manager().item(add(QStringLiteral("copy %1").arg(++made)));
            ASSERT_TRUE(stored);
            emit shown.new_item_received(dressed_copy(*stored, kind));
            // The rows are painted as they come, with their thumbnails, labels and times; the
            // store lets its oldest rows go, as captures make it.
            QCoreApplication::processEvents();
            if (k % 25 == 0) {
                shown.list()->viewport()->repaint();
                manager().apply_settings();
            }
        }
    };
    const char* const kinds[] = {"texts", "HTML copies", "file lists", "images"};
    const int kind_codes[] = {0, 1, 3, 2};
    for (int at = 0; at < 4; ++at) {
        SCOPED_TRACE(kinds[at]);
        // The history is full, the rows of this kind painted once: what grows now grows per copy.
        copy(kind_codes[at], 2 * kLimit);
        constexpr int kCopies = 2000;
        const std::size_t before = mallinfo2().uordblks;
        copy(kind_codes[at], kCopies);
        const std::size_t after = mallinfo2().uordblks;
        EXPECT_LT((after > before ? after - before : 0) / kCopies, std::size_t(200));
        // The list shows what the store still has: its newest rows below the pinned one.
        manager().apply_settings();
        const auto page = manager().history_page(0, kLimit + 1, std::nullopt, {}, std::nullopt, std::nullopt, false);
        QList<qint64> stored_ids;
        for (const ClipboardItem& item : page)
            stored_ids.push_back(item.id);
        ASSERT_TRUE(shown.isVisible());
        EXPECT_EQ(rows(), stored_ids);
        EXPECT_EQ(rows().front(), pinned);
    }

    // The images came last: the thumbnails drawn of them are given back with the window.
    const std::size_t shown_heap = mallinfo2().uordblks;
    shown.hide();
    QCoreApplication::processEvents();
    const std::size_t hidden_heap = mallinfo2().uordblks;
    const std::size_t one_thumbnail = 48 * 32 * 4;
    EXPECT_GT(shown_heap > hidden_heap ? shown_heap - hidden_heap : 0, 100 * one_thumbnail);
}

TEST(InterfaceLocale, DatesFollowTheInterfaceLanguage)
{
    struct Case {
        const char* code;
        QLocale::Language language;
        QLocale::Territory territory;
    };
    const Case cases[] = {
        {"ja", QLocale::Japanese, QLocale::Japan},       {"ko", QLocale::Korean, QLocale::SouthKorea},
        {"en", QLocale::English, QLocale::UnitedStates}, {"zh_TW", QLocale::Chinese, QLocale::Taiwan},
        {"zh_CN", QLocale::Chinese, QLocale::China},     {"fr", QLocale::Chinese, QLocale::China},
    };
    for (const Case& c : cases) {
        const QLocale locale = velqa::clipboard::interface_locale(QString::fromLatin1(c.code));
        EXPECT_EQ(locale.language(), c.language) << c.code;
        EXPECT_EQ(locale.territory(), c.territory) << c.code;
    }
}

TEST_F(WindowTest, ACopyElsewhereShowsOnTopAndShiftEnterPastesItWithoutHtml)
{
    add(QStringLiteral("older copy"));
    ClipboardWindow& shown = open();
    ASSERT_TRUE(wait_until([&] { return shown.list()->count() == 1; }));
    // The application's road: the listener's items reach the window's signal on the GUI thread.
    manager().start_monitoring([&shown](const ClipboardItem& item) {
        QMetaObject::invokeMethod(
            &shown, [&shown, item] { emit shown.new_item_received(item); }, Qt::QueuedConnection);
    });
    ASSERT_TRUE(manager().is_monitoring());
    {
        std::FILE* pipe = ::popen("timeout 20 xclip -selection clipboard -t text/html -i >/dev/null 2>&1", "w");
        ASSERT_TRUE(pipe);
        const std::string html = "<p>para <b>bold</b></p>";
        std::fwrite(html.data(), 1, html.size(), pipe);
        ASSERT_EQ(::pclose(pipe), 0);
    }
    ASSERT_TRUE(wait_until([&] {
        return shown.list()->count() == 2 &&
               shown.list()->item(0)->data(Qt::UserRole + 1).value<ClipboardItem>().content == "para bold";
    }));

    QTest::keyClick(shown.list(), Qt::Key_Return, Qt::ShiftModifier);
    ASSERT_TRUE(wait_until([&] { return velqa::test::read_clipboard(QStringLiteral("UTF8_STRING")) == "para bold"; }));
    const QByteArray targets = velqa::test::read_clipboard(QStringLiteral("TARGETS"));
    EXPECT_FALSE(targets.contains("text/html")) << targets.toStdString();
}

TEST_F(WindowTest, AFileGroupOpensItsLinksInsteadOfPastingThem)
{
    OpenedUrls opened(QStringLiteral("https"));
    const qint64 link = add(QStringLiteral("www.example.org/start"));
    const auto group = manager().create_group(QStringLiteral("launch"), std::nullopt, std::nullopt, 1, std::nullopt);
    ASSERT_TRUE(group);
    ASSERT_TRUE(manager().move_items_to_group({link}, *group));
    ClipboardWindow& shown = open();
    shown.controller()->pages().set_current_group(*group);
    ASSERT_TRUE(wait_until([&] { return shown.list()->count() == 1; }));
    ASSERT_TRUE(shown.actions()->is_file_like_item(link));
    ASSERT_TRUE(shown.actions()->in_file_group());

    QTest::keyClick(shown.list(), Qt::Key_Return);
    ASSERT_TRUE(wait_until([&] { return !opened.urls.isEmpty(); }));
    EXPECT_EQ(opened.urls.front(), QUrl(QStringLiteral("https://www.example.org/start")));
    EXPECT_TRUE(wait_until([&] { return !shown.isVisible(); }));
}

TEST_F(WindowTest, PicturesLightAndDarkAtTwoScales)
{
    const QByteArray folder = qgetenv("VELQA_PICTURE_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set VELQA_PICTURE_DIR to write the pictures";
    QDir().mkpath(QString::fromLocal8Bit(folder));
    add(QStringLiteral("/home/user/notes/todo.txt"));
    add(QStringLiteral("#3A86FF"));
    add(QStringLiteral("https://example.org/docs/start"));
    add(QStringLiteral("Meeting moved to Thursday 10:00\nRoom 4.12, bring the slides"));
    add(QStringLiteral("hello world"));
    for (int percent : {100, 150}) {
        velqa::UIScaleManager::instance()->set_percent(percent);
        QList<velqa::test::GalleryShot> shots;
        for (const char* theme : {"light", "dark"}) {
            velqa::clipboard::ThemeManager::instance()->set_theme(QString::fromLatin1(theme));
            window.reset();
            ClipboardWindow& shown = open();
            shown.resize(velqa::ui_px(450), velqa::ui_px(600));
            shown.search()->set_filters_open(true);
            ASSERT_TRUE(wait_until([&] { return shown.list()->count() == 5; }));
            QCoreApplication::processEvents();
            shots.push_back({QString::fromLatin1(theme), shown.grab().toImage()});
        }
        const QImage page =
            velqa::test::compose_gallery_page(QStringLiteral("Clipboard history window, %1 %").arg(percent), shots);
        EXPECT_TRUE(
            page.save(QStringLiteral("%1/clipboard_window_%2.png").arg(QString::fromLocal8Bit(folder)).arg(percent)));
    }
}

} // namespace

#include "clipboard_window_test.moc"
