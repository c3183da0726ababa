// The settings window on the test desktop: its size and place, the navigation and the lazy
// pages while it is shown, and the save cycle as a second reader of settings.ini sees it.
#include "settings_dialog/pages/page_settings.h"
#include "settings_dialog/search/settings_search_box.h"
#include "settings_dialog/settings_page_kit.h"
#include "tests/settings_dialog/dialog_fixture.h"
#include "tests/settings_dialog/dialog_widgets.h"

#include "core/global_constants.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"

#include "input/editors/hotkey_editor.h"
#include "input/editors/hotkey_line_edit.h"
#include "ui/kit/inputs.h"
#include "ui/kit/navigation_panel.h"
#include "ui/kit/navigation_rows.h"
#include "ui/ui_scale_manager.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include <xcb/xcb.h>

namespace velqa::test {
namespace {

// Runs the whole settings window on a real X11 display and checks what a user, the window manager
// and a reader of the ini file would see. A typical test shows the dialog, opens a page by index
// and route, changes a control found by name through the page context, and then either waits for
// the delayed commit or forces it with flush_pending_save. The result is read back through the
// fixture's stored values, while a spy on settings_applied counts the commits. Page indexes and
// routes must agree: 4 is translation, 5 is log and 6 is other. In the log page's retention combo,
// index 0 stores 3 days and index 2 stores 30.
class SettingsDialogDesktop : public ::testing::Test, public DialogFixture {
  protected:
    // Returns the dialog once the window system has exposed it, so that focus, layout and geometry
    // can be relied on from the first line of a test.
    SettingsDialog& shown_dialog()
    {
        SettingsDialog& d = make_dialog();
        d.show();
        // An ASSERT needs a function that returns void, so a window that never appears is reported
        // here and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        return d;
    }
    // Hashes the bytes on disk, so it also notices a rewrite that leaves the values equal but the
    // text different. A file that cannot be opened gives an empty array, which no real hash
    // equals.
    QByteArray file_hash() const
    {
        QFile file(ini_path());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
};

TEST_F(SettingsDialogDesktop, FitsItsSizeToTheAvailableArea)
{
    struct Case {
        int width, height, percent;
        QSize expected;
    };
    // At 150 percent the width is 1050 * 1.5 = 1575, but a height of 750 * 1.5 = 1125 does not fit
    // into 1032 and is cut to 909. An area 1000 wide is used in full width, while a height of 728
    // still leaves a strip free at 623.
    const Case cases[] = {
        {1920, 1032, 100, {1050, 750}}, {2560, 1400, 100, {1150, 900}}, {1366, 728, 100, {1050, 623}},
        {1000, 728, 100, {1000, 623}},  {1920, 1032, 150, {1575, 909}},
    };
    DialogScaleManager* scale = DialogScaleManager::instance();
    const int old_percent = scale->percent();
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 at %3").arg(c.width).arg(c.height).arg(c.percent).toStdString());
        // Set before the dialog is made, so that it is built at this scale as well as fitted at
        // it.
        scale->set_percent(c.percent);
        SettingsDialog& d = make_dialog();
        d.fit_to_screen(c.width, c.height);
        EXPECT_EQ(d.size(), c.expected);
    }
    // The scale manager is one shared instance, so the old value goes back for the tests that
    // follow.
    scale->set_percent(old_percent);
}

TEST_F(SettingsDialogDesktop, KeepsTheUsersSizeCutToTheArea)
{
    SettingsDialog& d = make_dialog();
    d.fit_to_screen(1920, 1032);
    // Stands for the user dragging the window to a size other than the 1050 x 750 that the first
    // fit gives this area.
    d.resize(1200, 800);
    d.fit_to_screen(1920, 1032);
    EXPECT_EQ(d.size(), QSize(1200, 800));
    // Both sides are now too large, and they are cut to the whole area, 1200 to 1100 and 800 to
    // 700, rather than to the default size for it.
    d.fit_to_screen(1100, 700);
    EXPECT_EQ(d.size(), QSize(1100, 700));
}

TEST_F(SettingsDialogDesktop, OpensCentredOnTheScreenUnderThePointer)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        SCOPED_TRACE(screen->name().toStdString());
        const QRect area = screen->availableGeometry();
        QCursor::setPos(area.center());
        // The pointer's move goes through the X server, so the screen under it can lag behind
        // setPos.
        ASSERT_TRUE(wait_until([&] { return QGuiApplication::screenAt(QCursor::pos()) == screen; }));
        SettingsDialog& d = make_dialog();
        // Starts far off the screens, so that a dialog which is already centred by chance cannot
        // pass.
        d.move(-5000, -5000);
        d.place_on_screen();
        // QRect::center rounds to whole pixels, so odd and even sizes may differ by one.
        EXPECT_LE(std::abs(d.geometry().center().x() - area.center().x()), 1);
        EXPECT_LE(std::abs(d.geometry().center().y() - area.center().y()), 1);
    }
}

// What the window manager and the task switcher read: the tray icon drawn at 32 x 32.
TEST_F(SettingsDialogDesktop, TheWindowCarriesTheTrayIconAt32Pixels)
{
    SettingsDialog& d = shown_dialog();
    X11Driver x;
    ASSERT_TRUE(x.ok());
    xcb_connection_t* c = x.connection();
    const QByteArray name("_NET_WM_ICON");
    // xcb hands out replies allocated with malloc, so the pointer releases them with free. The
    // zero passed to xcb_intern_atom creates the atom if it does not exist yet.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, name.size(), name.constData()), nullptr), &free);
    ASSERT_TRUE(atom);
    std::vector<uint32_t> icon;
    // The property is read over a second connection and may arrive there later than the exposed
    // window, so it is polled.
    ASSERT_TRUE(wait_until([&] {
        // The requested length counts 32-bit units: 65536 of them, well above the 1026 that a
        // single 32 x 32 image takes.
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
            xcb_get_property_reply(
                c,
                xcb_get_property(c, 0, static_cast<xcb_window_t>(d.winId()), atom->atom, XCB_ATOM_CARDINAL, 0, 1 << 16),
                nullptr),
            &free);
        // A property that is not set yet comes back with format 0.
        if (!reply || reply->format != 32)
            return false;
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        // The length is given in bytes, four to a value.
        icon.assign(values, values + xcb_get_property_value_length(reply.get()) / 4);
        return icon.size() >= 2;
    }));
    // Width and height come first, then one ARGB value per pixel: 2 + 1024 = 1026. A second image
    // in the property would make it longer.
    ASSERT_EQ(icon.size(), 2u + 32u * 32u) << "one image, 32 x 32";
    EXPECT_EQ(icon[0], 32u);
    EXPECT_EQ(icon[1], 32u);
    EXPECT_TRUE(std::any_of(icon.begin() + 2, icon.end(), [](uint32_t argb) { return (argb >> 24) != 0; }))
        << "the icon is drawn, not left transparent";
}

TEST_F(SettingsDialogDesktop, NavigationListsThePagesInOrder)
{
    SettingsDialog& d = make_dialog();
    NavigationInterface* nav = navigation_of(d);
    QStringList shown;
    // Turns a layout into text: an entry by its label, and a widget with neither an entry's key
    // nor a button inside as a dash for the separator. Spacers are layout items without a widget
    // and are skipped.
    const auto walk = [&](QLayout* layout) {
        for (int i = 0; i < layout->count(); ++i) {
            QWidget* widget = layout->itemAt(i)->widget();
            if (!widget)
                continue;
            // For a widget that is no navigation button the cast gives null, and looking that up
            // by value gives an empty key.
            const QString key = nav->items.key(qobject_cast<NavItemButton*>(widget));
            if (!key.isEmpty())
                shown << nav->items.value(key)->text();
            else if (!widget->findChild<QPushButton*>())
                shown << QStringLiteral("—");
        }
    };
    walk(nav->itemLayout);
    // Marks the border between the main list and the entries pinned to the bottom.
    shown << QStringLiteral("|");
    walk(nav->bottomLayout);
    EXPECT_EQ(shown.join(", "), "Shortcuts, Mouse Shortcuts, —, Screenshot, Pin, Screen Annotation, Clipboard, "
                                "Translation, —, Interface, Log, Other, |, About");
}

TEST_F(SettingsDialogDesktop, AboutHidesTheHeaderAndTheTitleMenuOpensDeveloperOptions)
{
    SettingsDialog& d = shown_dialog();
    d.show_page(kAboutPage, QStringLiteral("about"));
    EXPECT_FALSE(page_title_of(d)->isVisible());

    const auto bar = d.title_bar->findChildren<QLabel*>();
    // The title is recognised by its custom context menu and its text, because the bar holds other
    // labels as well.
    QLabel* title = nullptr;
    for (QLabel* label : bar)
        if (label->contextMenuPolicy() == Qt::CustomContextMenu && !label->text().isEmpty())
            title = label;
    ASSERT_NE(title, nullptr);
    // The menu runs its own event loop inside the emit below, so the test cannot act on it in
    // sequence. This timer fires within that loop, picks the first entry and closes the menu.
    QTimer picker;
    QString offered;
    QObject::connect(&picker, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            offered = menu->actions().value(0)->text();
            menu->actions().value(0)->trigger();
            // Triggering an action from code does not close its menu, and the emit would not
            // return while it is open.
            menu->close();
        }
    });
    picker.start(10);
    emit title->customContextMenuRequested(QPoint(2, 2));
    picker.stop();
    EXPECT_EQ(offered, "Developer Options");
    EXPECT_EQ(page_stack(d)->currentIndex(), kDeveloperPage);
    // The developer page has no entry in the navigation, so nothing may stay marked there, and the
    // header that the about page hid has to return.
    EXPECT_TRUE(navigation_of(d)->currentKey.isEmpty());
    EXPECT_TRUE(page_title_of(d)->isVisible());
    EXPECT_EQ(page_title_of(d)->text(), "Developer Options");
}

TEST_F(SettingsDialogDesktop, AShortHoverBuildsNothingALongOneBuildsInSlices)
{
    SettingsDialog& d = shown_dialog();
    // The hover delay is found by its traits, single-shot with 40 ms, so a change of that interval
    // must be made here too.
    QTimer* hover = nullptr;
    for (QTimer* timer : navigation_of(d)->findChildren<QTimer*>())
        if (timer->isSingleShot() && timer->interval() == 40)
            hover = timer;
    ASSERT_NE(hover, nullptr);
    emit navigation_of(d)->itemHovered(QStringLiteral("translation"));
    EXPECT_TRUE(hover->isActive());
    // An empty key means that the pointer has left the entries.
    emit navigation_of(d)->itemHovered(QString());
    // Nothing left that could start a build: the hover delay is off and no idle step is queued.
    EXPECT_FALSE(hover->isActive());
    // An idle step queued earlier may still be running out; the checks below hold only once none
    // is left.
    ASSERT_TRUE(wait_until([&] { return d.page_schedule().idle_passes() == 0; }));
    EXPECT_EQ(d.page_schedule().hover_page(), -1);
    EXPECT_FALSE(d.page_schedule().built(4));
    EXPECT_EQ(translation_sections_built, 0);

    int beats = 0;
    std::vector<int> beats_at_section;
    // A 1 ms timer can fire only when the build gives control back to the event loop, which makes
    // it a probe for pauses between the slices.
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        ++beats;
        // Notes the beat at which a further section is first seen, one entry at most per beat.
        // Sections seen at beats 3 and 7, for example, give {3, 7}.
        if (beats_at_section.size() < static_cast<size_t>(translation_sections_built))
            beats_at_section.push_back(beats);
    });
    heartbeat.start(1);
    emit navigation_of(d)->itemHovered(QStringLiteral("translation"));
    ASSERT_TRUE(wait_until([&] { return d.page_schedule().built(4); }));
    heartbeat.stop();
    EXPECT_EQ(translation_sections_built, kTranslationSections);
    EXPECT_NE(page_stack(d)->currentIndex(), 4) << "a prefetch shows nothing";
    // Fewer than two entries would mean that the sections went by without the event loop running
    // in between.
    ASSERT_GE(beats_at_section.size(), 2u);
    EXPECT_LT(beats_at_section.front(), beats_at_section.back()) << "the heartbeat fired between slices";
}

TEST_F(SettingsDialogDesktop, TwoQuickClicksShowOnlyTheSecondPage)
{
    SettingsDialog& d = shown_dialog();
    QList<int> shown;
    // Records every page the stack switches to, so a first page that flashes by for a moment is
    // caught as well.
    QObject::connect(page_stack(d), &QStackedWidget::currentChanged, [&](int index) { shown << index; });
    navigation_of(d)->items.value(QStringLiteral("log"))->click();
    // Follows without a return to the event loop, so the first click's switch is still waiting and
    // is replaced by this one.
    navigation_of(d)->items.value(QStringLiteral("other"))->click();
    ASSERT_TRUE(wait_until([&] { return page_stack(d)->currentIndex() == 6; }));
    EXPECT_FALSE(shown.contains(5));
    EXPECT_EQ(current_route(d), "other");
    EXPECT_EQ(page_title_of(d)->text(), "Other");
}

TEST_F(SettingsDialogDesktop, TheWheelOverAComboScrollsThePage)
{
    SettingsDialog& d = shown_dialog();
    d.show_page(5, QStringLiteral("log"));
    auto* area = qobject_cast<QScrollArea*>(page_stack(d)->currentWidget());
    ASSERT_NE(area, nullptr);
    QComboBox* combo = d.page_context()->combo_control(QStringLiteral("log_retention_combo"));
    // Without a scroll range the wheel could not move the page, and the check would say nothing
    // about the combo.
    ASSERT_TRUE(wait_until([&] { return area->verticalScrollBar()->maximum() > 0; }));
    const int index = combo->currentIndex();
    const QPointF at(combo->width() / 2.0, combo->height() / 2.0);
    // An angle delta of -120 is one notch down, which an unguarded combo would take as a step to
    // its next item.
    QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Sent straight to the combo, so it does not matter where the pointer is; event filters on the
    // combo still see it.
    QApplication::sendEvent(combo, &wheel);
    EXPECT_GT(area->verticalScrollBar()->value(), 0);
    EXPECT_EQ(combo->currentIndex(), index);
}

TEST_F(SettingsDialogDesktop, ARetentionChangeWritesItsKeyAloneAfterTheDelay)
{
    SettingsDialog& d = shown_dialog();
    d.show_page(5, QStringLiteral("log"));
    // Brings the file up to date first, so that the list of keys taken next is a true starting
    // point.
    settings->sync();
    const QStringList keys_before = stored_keys();
    // Created after the page is open, so that it counts the commit of this change and nothing from
    // loading.
    QSignalSpy applied(&d, &SettingsDialog::settings_applied);
    LogCapture log;
    QComboBox* combo = d.page_context()->combo_control(QStringLiteral("log_retention_combo"));
    QElapsedTimer clock;
    // Started before the change, so the time measured covers the whole delay.
    clock.start();
    combo->setCurrentIndex(2);
    ASSERT_TRUE(wait_until([&] { return stored(QStringLiteral("app/log_retention_days")).toInt() == 30; }));
    EXPECT_GE(clock.elapsed(), 250) << "written after the debounce, not at once";
    // Taking the earlier keys away leaves what the save has added. Writing a whole page at once
    // would show up here as further keys.
    QStringList added = stored_keys();
    for (const QString& key : keys_before)
        added.removeAll(key);
    EXPECT_EQ(added, QStringList{"app/log_retention_days"});
    EXPECT_EQ(applied.count(), 1);
    // The dialog reports names of controls, unlike the log line below, which uses the setting's
    // name.
    EXPECT_EQ(d.applied_names(), QSet<QString>{"log_retention_combo"});
    const QStringList lines = log.text().split(QLatin1Char('\n')).filter(QStringLiteral("Settings saved:"));
    ASSERT_EQ(lines.size(), 1) << log.text().toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("INFO"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("[Settings]"))) << lines[0].toStdString();
    // The log names the setting written, not its control.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Settings saved: log_retention_days"))) << lines[0].toStdString();
}

// A save whose file cannot be written (its folder is a file here, as good as a folder that takes
// no file) is never logged as saved: the log says what was not written, and the store why.
TEST_F(SettingsDialogDesktop, ASaveTheFileCannotTakeIsNeverLoggedAsSaved)
{
    SettingsDialog& d = shown_dialog();
    d.show_page(5, QStringLiteral("log"));
    // A path below a regular file can be neither opened nor created, and this holds even for a
    // user whom folder permissions would not stop.
    const QString blocker = dir.filePath(QStringLiteral("not-a-folder"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Switched after the page has loaded, so that only the save meets the unwritable path.
    settings->switch_store_file(blocker + QStringLiteral("/settings.ini"));
    QSignalSpy applied(&d, &SettingsDialog::settings_applied);
    LogCapture log;
    d.page_context()->combo_control(QStringLiteral("log_retention_combo"))->setCurrentIndex(2);
    // The signal still comes once: the change takes effect in the running program although the
    // file has not taken it.
    ASSERT_TRUE(wait_until([&] { return applied.count() == 1; }));
    EXPECT_FALSE(log.text().contains(QStringLiteral("Settings saved"))) << log.text().toStdString();
    EXPECT_TRUE(log.text().contains(
        QStringLiteral("Settings not written to the file, lost when the program ends: log_retention_days")))
        << log.text().toStdString();
    EXPECT_TRUE(log.text().contains(QStringLiteral("Settings cannot be saved to %1/settings.ini: ").arg(blocker)))
        << log.text().toStdString();
}

TEST_F(SettingsDialogDesktop, FiveQuickChangesMakeOneCommit)
{
    SettingsDialog& d = shown_dialog();
    d.show_page(5, QStringLiteral("log"));
    QSignalSpy applied(&d, &SettingsDialog::settings_applied);
    QComboBox* combo = d.page_context()->combo_control(QStringLiteral("log_retention_combo"));
    // The changes follow one another without the event loop running, so the delay cannot run out
    // between them. The last index, 0, is the one that must be stored, as 3 days.
    for (int index : {0, 2, 0, 2, 0})
        combo->setCurrentIndex(index);
    ASSERT_TRUE(wait_until([&] { return applied.count() > 0; }));
    // Checked right after the first commit, since a timer left running would bring a second one
    // later, after the count below.
    EXPECT_FALSE(d.save_scheduled()) << "no second commit is on its way";
    EXPECT_EQ(applied.count(), 1);
    EXPECT_EQ(stored(QStringLiteral("app/log_retention_days")).toInt(), 3);
}

TEST_F(SettingsDialogDesktop, ShowingWritesNothingAndAcceptingWritesAtOnce)
{
    // A stored value for the combo to load, so that loading moves the control and its change
    // signal would be heard if it were not held back.
    store->setValue(QStringLiteral("app/log_retention_days"), 30);
    settings->sync();
    // Taken after the sync, so that the store's own pending write is not mistaken for one by the
    // dialog.
    const QByteArray before = file_hash();
    SettingsDialog& d = shown_dialog();
    d.show_page(5, QStringLiteral("log"));
    // Hiding is a moment at which the dialog saves, and showing again loads once more; neither may
    // touch the file when nothing was changed.
    d.hide();
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_FALSE(d.save_scheduled()) << "the load's change signals scheduled no save";
    d.flush_pending_save();
    EXPECT_EQ(file_hash(), before) << "the loaded controls equal their baseline";

    d.page_context()->combo_control(QStringLiteral("log_retention_combo"))->setCurrentIndex(0);
    // The stored value is read on the next line without a wait, so the commit has to happen inside
    // accept.
    d.accept();
    EXPECT_EQ(stored(QStringLiteral("app/log_retention_days")).toInt(), 3);
}

TEST_F(SettingsDialogDesktop, HidingSavesAPendingChangeOnceAndAtOnce)
{
    SettingsDialog& d = shown_dialog();
    d.show_page(5, QStringLiteral("log"));
    QSignalSpy applied(&d, &SettingsDialog::settings_applied);
    d.page_context()->combo_control(QStringLiteral("log_retention_combo"))->setCurrentIndex(2);
    // The delay is still running here. Hiding must commit the change itself and also stop the
    // timer, or the same change would be saved twice.
    d.hide();
    EXPECT_EQ(stored(QStringLiteral("app/log_retention_days")).toInt(), 30);
    EXPECT_EQ(applied.count(), 1);
    EXPECT_FALSE(d.save_scheduled()) << "no second save of the same change";
}

TEST_F(SettingsDialogDesktop, DeletingTheShownDialogKeepsAPendingChange)
{
    SettingsDialog& d = shown_dialog();
    d.show_page(5, QStringLiteral("log"));
    d.page_context()->combo_control(QStringLiteral("log_retention_combo"))->setCurrentIndex(2);
    // Makes sure that the change is still unsaved, so that the value found below can only come
    // from the destruction.
    ASSERT_TRUE(d.save_scheduled());
    // The reference d is dangling from here on, so the result is read through the fixture.
    dialog.reset();
    EXPECT_EQ(stored(QStringLiteral("app/log_retention_days")).toInt(), 30);
}

TEST_F(SettingsDialogDesktop, ChangesWithinOneIntervalCommitTogether)
{
    SettingsDialog& d = shown_dialog();
    d.show_page(5, QStringLiteral("log"));
    QSignalSpy applied(&d, &SettingsDialog::settings_applied);
    d.page_context()->combo_control(QStringLiteral("log_retention_combo"))->setCurrentIndex(0);
    auto* toggle = qobject_cast<QWidget*>(d.page_context()->named_control(QStringLiteral("log_toggle")));
    // Flips whatever state was loaded, so that the toggle differs from its baseline in either
    // case.
    SettingsDialog::set_toggle_checked(toggle, !SettingsDialog::toggle_state(toggle));
    ASSERT_TRUE(wait_until([&] { return applied.count() > 0; }));
    // These are the names of the last commit; finding both shows that the two controls shared it.
    EXPECT_EQ(d.applied_names(), (QSet<QString>{"log_retention_combo", "log_toggle"}));
    EXPECT_EQ(stored(QStringLiteral("app/log_enabled")).toBool(), SettingsDialog::toggle_state(toggle));
}

// A new log folder is written and announced once; choosing it again announces nothing.
TEST_F(SettingsDialogDesktop, ANewLogFolderIsAnnouncedOnce)
{
    SettingsDialog& d = shown_dialog();
    // A bare label serves as the control bound to the log folder, so no file chooser is needed to
    // change the path.
    auto* folder = new QLabel(&d);
    d.page_context()->bind_setting(log_folder_setting(), folder);
    folder->setText(settings->log_dir());
    // Makes the current text the baseline, so that the next flush sees the change of folder and
    // nothing else.
    d.take_shown_as_saved();
    int notices = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // The notice is modal and keeps flush_pending_save from returning until this timer closes
        // it. The dialog itself is left out, as closing it would end the test's subject.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != &d) {
            ++notices;
            modal->close();
        }
    });
    closer.start(20);
    const QString chosen = dir.filePath(QStringLiteral("logs"));
    folder->setText(chosen);
    d.flush_pending_save();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(stored(QStringLiteral("app/log_dir")).toString(), chosen);
    // Moves the baseline away without writing. Choosing the folder again is then a change for the
    // dialog, though the store already holds that very path, and the notice has to go by the
    // stored path.
    folder->setText(QStringLiteral("elsewhere"));
    d.take_shown_as_saved();
    folder->setText(chosen);
    d.flush_pending_save();
    EXPECT_EQ(notices, 1) << "the same folder again";
}

// Where a revealed control ends up in its page's viewport.
TEST_F(SettingsDialogDesktop, RevealingAControlScrollsOnlyWhenItIsNotWellInside)
{
    SettingsDialog& d = shown_dialog();
    d.show_page(5, QStringLiteral("log"));
    auto* area = qobject_cast<QScrollArea*>(page_stack(d)->currentWidget());
    ASSERT_NE(area, nullptr);
    auto* tall = new QLabel(QStringLiteral("tall"), area->widget());
    area->widget()->layout()->addWidget(tall);
    ASSERT_TRUE(wait_until([&] { return area->verticalScrollBar()->maximum() > 0; }));
    // Taller than the viewport by 50, so it can never be shown whole and the rule for tall targets
    // applies.
    tall->setFixedHeight(area->viewport()->height() + 50);
    QScrollBar* bar = area->verticalScrollBar();
    const int margin = dialog_px(24);
    // The position within the scrolled content, which is also the unit of the scroll bar's value.
    const auto top_of = [&](QWidget* w) { return w->mapTo(area->widget(), QPoint(0, 0)).y(); };
    // Laid out below the page's rows, and the page long enough to scroll to it.
    ASSERT_TRUE(wait_until([&] { return tall->isVisible() && top_of(tall) > 0 && bar->maximum() >= top_of(tall); }));
    QList<QLabel*> rows = area->widget()->findChildren<QLabel*>();
    QLabel* inside = nullptr;
    for (QLabel* row : rows)
        if (row->text() == QLatin1String("Row 1"))
            inside = row;
    ASSERT_NE(inside, nullptr);
    // Puts the row two margins below the top of the viewport, twice what is needed, so that
    // revealing it gives no reason to scroll. Near the top of the page the value stops at 0.
    bar->setValue(std::max(0, top_of(inside) - 2 * margin));
    const int kept = bar->value();
    d.scroll_to_and_flash(area, inside);
    EXPECT_EQ(bar->value(), kept) << "already inside with the margin to spare";

    bar->setValue(0);
    d.scroll_to_and_flash(area, tall);
    // With a margin of 24, a top at 900 scrolls to 876, unless the page ends earlier and the bar's
    // maximum is smaller.
    EXPECT_EQ(bar->value(), std::min(bar->maximum(), top_of(tall) - margin)) << "a tall target's top below the margin";
    // A null target must be accepted without effect or crash.
    d.scroll_to_and_flash(area, nullptr);
}

// Ctrl+F from a page control goes to the search field with its text selected; a field that
// records chords keeps it as a chord.
TEST_F(SettingsDialogDesktop, FindReachesTheSearchFieldExceptFromAChordField)
{
    SettingsDialog& d = shown_dialog();
    d.show_page(5, QStringLiteral("log"));
    QLineEdit* search = search_box_of(d)->line_edit();
    auto* hotkey = qobject_cast<HotkeyEdit*>(d.page_context()->named_control(QStringLiteral("hotkey_input_2")));
    ASSERT_NE(hotkey, nullptr);
    struct Case {
        const char* name;
        int page;
        const char* route;
        QWidget* from;
        bool reaches_search;
    };
    const Case cases[] = {
        {"a combo box of the page", 5, "log", d.page_context()->combo_control(QStringLiteral("log_retention_combo")),
         true},
        {"the global-hotkey field", 0, "shortcuts", hotkey->line_edit(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.show_page(c.page, QString::fromLatin1(c.route));
        search->setText(QStringLiteral("log"));
        // Starts with nothing selected, so that selected text afterwards proves that the shortcut
        // did it.
        search->deselect();
        c.from->setFocus();
        // Asks the dialog, not the application, for its focus widget, so the test does not depend
        // on the window being active.
        ASSERT_EQ(d.focusWidget(), c.from);
        // Qt offers a key as ShortcutOverride before it looks for shortcuts, and this is the stage
        // at which the dialog and a chord field compete for Ctrl+F.
        QKeyEvent find(QEvent::ShortcutOverride, Qt::Key_F, Qt::ControlModifier, QStringLiteral("\x06"));
        // Events are created accepted; this clears the flag, so that an accepted event means that
        // a receiver has claimed it.
        find.ignore();
        QApplication::sendEvent(c.from, &find);
        EXPECT_EQ(d.focusWidget() == search, c.reaches_search);
        EXPECT_EQ(search->selectedText(), c.reaches_search ? QStringLiteral("log") : QString());
        search->clear();
    }
}

// A search left in the field does not greet the next opening: hiding or closing the window
// clears it and its results.
TEST_F(SettingsDialogDesktop, TheNextOpeningStartsWithoutTheLastSearch)
{
    SettingsDialog& d = shown_dialog();
    QLineEdit* search = search_box_of(d)->line_edit();
    // Hiding and closing reach the cleanup by different calls, so both are tried on the same
    // dialog.
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closed" : "hidden");
        search->setFocus();
        search->setText(QStringLiteral("log"));
        QWidget* popup = nullptr;
        ASSERT_TRUE(wait_until([&] {
            // Looked up inside the wait because the popup need not exist before the first search.
            popup = d.findChild<QWidget*>(QStringLiteral("SettingsSearchPopup"));
            return popup && popup->isVisible();
        }));
        if (closing)
            d.close();
        else
            d.hide();
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        // Checked after the window is shown again, which is when leftovers would meet the user.
        EXPECT_EQ(search->text(), QString());
        EXPECT_FALSE(popup->isVisible());
    }
}

TEST_F(SettingsDialogDesktop, HotkeySlotsAreWrittenOnlyWhenFinishedAndUsable)
{
    SettingsDialog& d = shown_dialog();
    QSignalSpy applied(&d, &SettingsDialog::settings_applied);
    const QStringList before = settings->global_hotkeys(QStringLiteral("screenshot"));
    auto* second = qobject_cast<HotkeyEdit*>(d.page_context()->named_control(QStringLiteral("hotkey_input_2")));
    ASSERT_NE(second, nullptr);
    // Modifiers without a key are a chord still being typed. Saving it would replace a working
    // hotkey with one that cannot be pressed.
    second->setText(QStringLiteral("ctrl+"));
    d.flush_pending_save();
    EXPECT_EQ(settings->global_hotkeys(QStringLiteral("screenshot")), before);
    // An unfinished chord does not count as a change at all, so there is no commit, not even an
    // empty one.
    EXPECT_EQ(applied.count(), 0);
    EXPECT_TRUE(d.applied_names().isEmpty());

    second->setText(QStringLiteral("ctrl+alt+shift+f7"));
    d.flush_pending_save();
    QStringList expected = before;
    // The control named with 2 is the second slot, index 1. The other slots must come through the
    // save as they were.
    expected[1] = QStringLiteral("ctrl+alt+shift+f7");
    EXPECT_EQ(settings->global_hotkeys(QStringLiteral("screenshot")), expected);
    EXPECT_EQ(applied.count(), 1);
    // The receiver learns from this that the global hotkeys have to be registered anew.
    EXPECT_TRUE(hotkeys_applied(d.applied_settings()));
}

TEST_F(SettingsDialogDesktop, InAppEditsKeepTheMiddleClickResetAndStoreEscapeAsEmpty)
{
    // Stored before the dialog exists, so that it is part of what the dialog loads.
    settings->set_inapp_shortcut(QStringLiteral("inapp_pin_reset_size"), QStringLiteral("mousemiddle"));
    SettingsDialog& d = shown_dialog();
    // Escape stands for no shortcut, so an empty string is stored rather than the key's name.
    inapp_editor(d.page_context(), QStringLiteral("inapp_pin"))->setText(QStringLiteral("esc"));
    d.flush_pending_save();
    // Saving a neighbouring in-app shortcut must not overwrite or drop this mouse binding.
    EXPECT_EQ(settings->inapp_shortcut(QStringLiteral("inapp_pin_reset_size")), "mousemiddle");
    EXPECT_EQ(settings->inapp_shortcut(QStringLiteral("inapp_pin")), "");
}

TEST_F(SettingsDialogDesktop, PickingTheRunningLanguageWithNothingStoredIsNoSwitch)
{
    // With no stored value, the running language is known only from the program itself.
    store->remove(QStringLiteral("app/language"));
    SettingsDialog& d = shown_dialog();
    d.show_page(6, QStringLiteral("other"));
    QComboBox* combo = d.page_context()->combo_control(QStringLiteral("language_combo"));
    const int running = combo->findData(current_language_code());
    ASSERT_GE(running, 0);
    // Any other item first, so that the running one is a change again.
    combo->setCurrentIndex(running == 0 ? 1 : 0);
    // Makes the other language the baseline without saving it, so the next selection counts as an
    // unsaved change.
    d.take_shown_as_saved();
    combo->setCurrentIndex(running);
    d.flush_pending_save();
    // The switch is judged against the running language, not against the baseline, so no restart
    // or rebuild is called for, while the choice itself is still written.
    EXPECT_FALSE(d.language_changed_by_save());
    EXPECT_EQ(stored(QStringLiteral("app/language")).toString(), current_language_code());
}

TEST_F(SettingsDialogDesktop, AFailedCommitLeavesLaterCommitsWorking)
{
    SettingsDialog& d = shown_dialog();
    d.show_page(5, QStringLiteral("log"));
    QComboBox* combo = d.page_context()->combo_control(QStringLiteral("log_retention_combo"));
    // A receiver that fails, with the failure caught further up as the import action does.
    auto failing =
        QObject::connect(&d, &SettingsDialog::settings_applied, [] { throw std::runtime_error("receiver"); });
    combo->setCurrentIndex(0);
    // The flush emits the signal directly, so the exception travels through it to this line. Left
    // to the timer it would pass through Qt's event loop, which does not support that.
    EXPECT_THROW(d.flush_pending_save(), std::runtime_error);
    // A saving flag left set by the exception would block the commits that follow.
    EXPECT_FALSE(d.is_saving());
    QObject::disconnect(failing);
    // A value other than the one in the failed commit, so that there is a change to save whatever
    // became of the first.
    combo->setCurrentIndex(2);
    d.flush_pending_save();
    EXPECT_EQ(stored(QStringLiteral("app/log_retention_days")).toInt(), 30);
}

TEST_F(SettingsDialogDesktop, ARebuiltDialogRestoresPageScrollAndPosition)
{
    SettingsDialog& first = shown_dialog();
    first.show_page(5, QStringLiteral("log"));
    auto* area = qobject_cast<QScrollArea*>(page_stack(first)->currentWidget());
    // The range must reach beyond 40, or the bar would clip the value set next.
    ASSERT_TRUE(wait_until([&] { return area->verticalScrollBar()->maximum() > 40; }));
    area->verticalScrollBar()->setValue(40);
    first.move(first.pos() + QPoint(30, 20));
    // The window manager carries out the move in its own time, so the state is captured once it
    // agrees with the position.
    ASSERT_TRUE(wait_until([&] { return first.capture_view_state().position == first.pos(); }));
    const SettingsViewState state = first.capture_view_state();
    ASSERT_TRUE(state.has_position);

    SettingsDialog& second = make_dialog();
    // Restored before the window is shown, so it opens on the old page and place instead of
    // jumping there.
    second.restore_view_state(state);
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    auto* restored = qobject_cast<QScrollArea*>(page_stack(second)->currentWidget());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(page_stack(second)->currentIndex(), 5);
    EXPECT_EQ(current_route(second), "log");
    // The range is known only after the page is laid out, so the scroll position follows later
    // than the page and the route.
    ASSERT_TRUE(wait_until([&] { return restored->verticalScrollBar()->value() == 40; }));
    EXPECT_EQ(second.pos(), state.position);
}

TEST_F(SettingsDialogDesktop, ARestoreFromMinimisedReloadsNothing)
{
    SettingsDialog& d = shown_dialog();
    d.show_page(5, QStringLiteral("log"));
    QComboBox* combo = d.page_context()->combo_control(QStringLiteral("log_retention_combo"));
    // Changes the store behind the dialog's back to 3 days, index 0. A reload during the restore
    // would bring this value into the combo.
    store->setValue(QStringLiteral("app/log_retention_days"), 3);
    const int shown_index = combo->currentIndex();
    d.showMinimized();
    // Minimising is done by the window manager, so both directions are awaited; otherwise the
    // restore could overtake it.
    ASSERT_TRUE(wait_until([&] { return d.isMinimized(); }));
    d.showNormal();
    ASSERT_TRUE(wait_until([&] { return !d.isMinimized() && d.isVisible(); }));
    // Reloading here would throw away what the user had on screen, so coming back from minimised
    // must not be treated as a fresh opening.
    EXPECT_EQ(combo->currentIndex(), shown_index);
}

} // namespace
} // namespace velqa::test
