// The kit's windows and settings widgets on the test desktop: frameless windows moved and
// resized through the window manager, title bars, message dialogs driven to their answers,
// switches, cards, fold boxes, groups, the side navigation, segments and reorderable rows.
#include "platform/fake/fake_animation_preference.h"
#include "platform/integration.h"
#include "platform/window_system.h"
#include "tests/support/asked_texts.h"
#include "tests/support/wait_until.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/fluent_dialog.h"
#include "ui/kit/fluent_title_bar.h"
#include "ui/kit/fold_box.h"
#include "ui/kit/frameless_window.h"
#include "ui/kit/labels.h"
#include "ui/kit/motion.h"
#include "ui/kit/navigation_panel.h"
#include "ui/kit/navigation_rows.h"
#include "ui/kit/reorderable_rows.h"
#include "ui/kit/segmented_widget.h"
#include "ui/kit/setting_card_group.h"
#include "ui/kit/setting_cards.h"
#include "ui/kit/standard_dialog.h"
#include "ui/kit/switch_button.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCursor>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QPropertyAnimation>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace velqa {
namespace {

using test::wait_until;

void set_animations(bool enabled)
{
    motion::use_animation_preference(std::make_unique<platform::FakeAnimationPreference>(enabled));
}

// Each test starts at dialog scale 100 with animations on.
class Kit : public testing::Test {
  protected:
    void SetUp() override
    {
        UIThemeManager::instance()->init(nullptr, qApp);
        DialogScaleManager::instance()->set_percent(100);
        set_animations(true);
    }
    void TearDown() override
    {
        DialogScaleManager::instance()->set_percent(100);
        set_animations(true);
    }
};

bool xdotool(const QStringList& args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

// Counts the pointer events the program's windows receive from the window system.
class PointerEvents : public QObject {
  public:
    PointerEvents() { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWindowType())
            return false;
        if (event->type() == QEvent::MouseMove)
            ++moves;
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            ++presses;
        return false;
    }
    int moves = 0;
    int presses = 0;
};

// Where the window system shows a window now. During a move or resize loop the window manager
// changes only its frame and tells the program once the loop ends, so the program's own idea of
// its geometry cannot show that the loop follows the pointer.
QRect shown_geometry(const QWidget& window)
{
    QProcess query;
    query.start(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", QString::number(window.winId())});
    if (!query.waitForFinished(10000))
        return {};
    QHash<QString, int> values;
    for (const QByteArray& line : query.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> pair = line.split('=');
        if (pair.size() == 2)
            values.insert(QString::fromLatin1(pair[0]), pair[1].toInt());
    }
    return QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
}

// Presses the real left button at from, walks the pointer by offset in small steps until done()
// holds, then releases it. The window manager's move and resize loops start only once the
// program has seen the press and asked for them: the walk begins after the press arrived, and
// the pointer keeps stepping (at the end, between the target and a pixel beside it) until the
// window has followed.
bool drag_until(const QPoint& from, const QPoint& offset, const std::function<bool()>& done)
{
    const auto move = [](const QPoint& to) {
        return xdotool({"mousemove", QString::number(to.x()), QString::number(to.y())});
    };
    PointerEvents seen;
    if (!move(from) || !wait_until([&] { return seen.moves > 0; }))
        return false;
    if (!xdotool({"mousedown", "1"}) || !wait_until([&] { return seen.presses > 0; })) {
        xdotool({"mouseup", "1"});
        return false;
    }
    constexpr int kSteps = 10;
    int step = 0;
    const bool followed = wait_until([&] {
        ++step;
        move(from + offset * std::min(step, kSteps) / kSteps + QPoint(step > kSteps ? step % 2 : 0, 0));
        return done();
    });
    xdotool({"mouseup", "1"});
    return followed;
}

// ---- Frameless windows -------------------------------------------------------------------

using FramelessWindows = Kit;

TEST_F(FramelessWindows, TitleBarStaysOnTopAndSpansTheWidth)
{
    FramelessWindow window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* content = new QWidget(&window);
    content->setGeometry(0, 0, 400, 300);
    EXPECT_EQ(window.children().last(), window.title_bar.data()) << "added children stay below the bar";
    window.resize(520, 300);
    ASSERT_TRUE(wait_until([&] { return window.width() == 520; }));
    EXPECT_EQ(window.title_bar->width(), 520);
    EXPECT_EQ(window.title_bar->height(), 32);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(FramelessWindows, DragOnlyOutsideButtonsAndDialogsOnlyClose)
{
    FramelessWindow window;
    window.resize(400, 300);
    auto* label = new QLabel(QStringLiteral("Title"), window.title_bar);
    window.title_bar->layout->insertWidget(0, label);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TitleBar* bar = window.title_bar;
    EXPECT_FALSE(bar->can_drag_at(bar->close_button->geometry().center()));
    EXPECT_TRUE(bar->can_drag_at(label->geometry().center()));
    EXPECT_TRUE(bar->can_drag_at(QPoint(200, 16)));

    FramelessDialog dialog;
    EXPECT_TRUE(dialog.title_bar->minimize_button->isHidden());
    EXPECT_TRUE(dialog.title_bar->maximize_button->isHidden());
    EXPECT_FALSE(dialog.title_bar->double_click_maximizes);
    EXPECT_FALSE(dialog.title_bar->close_button->isHidden());
}

TEST_F(FramelessWindows, DoubleClickTogglesMaximisedOnWindowsNotDialogs)
{
    FramelessWindow window;
    window.setTitleBar(new FluentTitleBar(&window));
    window.setGeometry(300, 200, 400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* maximize = qobject_cast<FluentCaptionButton*>(window.title_bar->maximize_button);
    ASSERT_NE(maximize, nullptr);
    QTest::mouseDClick(window.title_bar, Qt::LeftButton, {}, QPoint(150, 16));
    ASSERT_TRUE(wait_until([&] { return window.isMaximized(); }));
    EXPECT_TRUE(wait_until([&] { return maximize->window_maximized; })) << "restore glyph while maximised";
    QTest::mouseDClick(window.title_bar, Qt::LeftButton, {}, QPoint(150, 16));
    ASSERT_TRUE(wait_until([&] { return !window.isMaximized(); }));
    EXPECT_TRUE(wait_until([&] { return !maximize->window_maximized; }));

    FramelessDialog dialog;
    dialog.setGeometry(300, 200, 300, 200);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // QTest delivers the double click synchronously and showMaximized() sets the widget's state
    // before it returns: a dialog that took the double click would be maximised already.
    QTest::mouseDClick(dialog.title_bar, Qt::LeftButton, {}, QPoint(50, 16));
    EXPECT_FALSE(dialog.isMaximized());
}

TEST_F(FramelessWindows, MovesByTheTitleBarAndResizesFromTheEdgeOnTheDesktop)
{
    FramelessWindow window;
    window.setGeometry(300, 200, 400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    // The window manager must have taken the window over before it can run a move loop for it.
    ASSERT_TRUE(wait_until([&] { return QApplication::activeWindow() == &window; }));
    const QPoint start = window.pos();

    // From the geometry the window manager reported, which is what the move loop works on.
    const auto global = [&window](int x, int y) { return window.geometry().topLeft() + QPoint(x, y); };
    const QRect shown = shown_geometry(window);
    ASSERT_TRUE(drag_until(global(150, 16), QPoint(150, 100), [&] {
        const QRect now = shown_geometry(window);
        return now.x() - shown.x() > 100 && now.y() - shown.y() > 60;
    })) << "the move loop did not follow the pointer";
    EXPECT_TRUE(wait_until([&] { return window.pos().x() - start.x() > 100 && window.pos().y() - start.y() > 60; }))
        << "moved from " << start.x() << "," << start.y() << " to " << window.pos().x() << "," << window.pos().y();

    const int width = window.width();
    ASSERT_TRUE(drag_until(global(window.width() - 2, 150), QPoint(120, 0), [&] {
        return shown_geometry(window).width() > width + 60;
    })) << "the resize loop did not follow the pointer";
    EXPECT_TRUE(wait_until([&] { return window.width() > width + 60; })) << "width " << window.width();

    // A window that must keep its size has no resize border.
    window.frame.resizable = false;
    EXPECT_EQ(window.frame.hit_test(QPoint(window.width() - 2, 150)), kHitNone);
    window.frame.resizable = true;
    EXPECT_EQ(window.frame.hit_test(QPoint(window.width() - 2, 150)), kHitRight)
        << window.frameGeometry().x() << "," << window.frameGeometry().y() << " " << window.frameGeometry().width()
        << "x" << window.frameGeometry().height();
    EXPECT_EQ(window.frame.hit_test(QPoint(window.width() - 2, 150)), kHitRight);
    window.showMaximized();
    ASSERT_TRUE(wait_until([&] { return window.isMaximized(); }));
    EXPECT_EQ(window.frame.hit_test(QPoint(window.width() - 2, 150)), kHitNone);
}

// What the X server holds in a window, read as another client would: the frame that is flushed.
QImage server_pixels(QWidget& window)
{
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// A window's surface is made and cleared when it is shown, before its first expose, outside Qt's
// own painting: the window must still reach the X server whole, the first time and when shown
// again (a surface Qt took for painted would stay cleared).
TEST_F(FramelessWindows, ShownWindowReachesTheServerWhole)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
    };
    const Case cases[] = {
        {"opaque window", [] { return std::make_unique<FramelessWindow>(); }},
        {"frosted dialog", [] { return std::make_unique<FrostedFramelessDialog>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> window = c.make();
        window->resize(360, 240);
        auto* block = new QWidget(window.get());
        block->setGeometry(40, 60, 200, 120);
        block->setAutoFillBackground(true);
        QPalette palette = block->palette();
        palette.setColor(QPalette::Window, QColor(200, 40, 90));
        block->setPalette(palette);
        auto* text = new QLabel(QStringLiteral("whole window"), window.get());
        text->move(40, 200);
        for (int showing = 0; showing < 2; ++showing) {
            SCOPED_TRACE(showing == 0 ? "first show" : "shown again");
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            const QImage expected = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QImage shown;
            // The server's copy catches up once the window manager has mapped the frame.
            EXPECT_TRUE(wait_until([&] {
                shown = server_pixels(*window);
                return shown == expected;
            })) << "the server holds a window unlike the one drawn offscreen";
            EXPECT_EQ(shown.pixel(140, 120), qRgb(200, 40, 90)) << "the block";
            window->hide();
            ASSERT_TRUE(wait_until([&] { return !window->windowHandle()->isExposed(); }));
        }
    }
}

TEST_F(FramelessWindows, PaintGatePutsOffAtMostEightUpdatesInARow)
{
    QWidget window;
    PaintGate gate(&window);
    for (int i = 0; i < PaintGate::kMaxDeferrals; ++i) {
        gate.pending = true;
        EXPECT_TRUE(gate.gate_update_request()) << i;
    }
    gate.pending = true;
    EXPECT_FALSE(gate.gate_update_request()) << "the ninth paints";
    EXPECT_EQ(gate.deferrals, 0);
    EXPECT_FALSE(gate.gate_update_request()) << "nothing pending paints at once";
}

TEST_F(FramelessWindows, StayOnTopKeepsTheFrame)
{
    FramelessDialog dialog;
    dialog.set_stays_on_top();
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(dialog.findChildren<PaintGate*>().size(), 1) << "one gate across installs";
}

// ---- Title bars --------------------------------------------------------------------------

using TitleBars = Kit;

TEST_F(TitleBars, FollowsTitleAndIconAndColoursTheCloseButtonRed)
{
    FramelessWindow window;
    auto* bar = new FluentTitleBar(&window);
    window.setTitleBar(bar);
    EXPECT_TRUE(bar->icon_label->pixmap().isNull());
    window.setWindowTitle(QStringLiteral("Settings"));
    EXPECT_EQ(bar->title_label->text(), "Settings");
    QPixmap square(16, 16);
    square.fill(Qt::red);
    window.setWindowIcon(QIcon(square));
    EXPECT_FALSE(bar->icon_label->pixmap().isNull());
    EXPECT_EQ(bar->close_button->background_hover, QColor("#C42B1C"));
    EXPECT_EQ(bar->close_button->foreground_hover, QColor("#FFFFFF"));
    EXPECT_EQ(bar->minimize_button->background_hover, parse_color(theme_tokens().subtle_fill_hover));
}

TEST_F(TitleBars, CaptionButtonsAreNamedAndMaximizeBecomesRestore)
{
    for (const bool fluent : {false, true}) {
        SCOPED_TRACE(fluent ? "fluent bar" : "plain bar");
        FramelessWindow window;
        if (fluent)
            window.setTitleBar(new FluentTitleBar(&window));
        TitleBar* bar = window.title_bar;
        EXPECT_EQ(bar->minimize_button->accessibleName(), "Minimize");
        EXPECT_EQ(bar->maximize_button->accessibleName(), "Maximize");
        EXPECT_EQ(bar->close_button->accessibleName(), "Close");
        window.showMaximized();
        ASSERT_TRUE(wait_until([&] { return bar->maximize_button->accessibleName() == "Restore"; }));
        window.showNormal();
        ASSERT_TRUE(wait_until([&] { return bar->maximize_button->accessibleName() == "Maximize"; }));
    }
}

TEST_F(TitleBars, ScaleSizesTheBarAndTheDialogBarKeepsItsOwnMargins)
{
    DialogScaleManager::instance()->set_percent(150);
    FramelessWindow window;
    auto* bar = new FluentTitleBar(&window);
    window.setTitleBar(bar);
    apply_dialog_scale(bar);
    EXPECT_EQ(bar->height(), 48);
    EXPECT_EQ(bar->close_button->size(), QSize(69, 48));

    // At scale 100 no re-scale runs, so only the subclass's own constructor can set these.
    DialogScaleManager::instance()->set_percent(100);
    FluentDialog dialog;
    auto* dialog_bar = qobject_cast<DialogTitleBar*>(dialog.title_bar.data());
    ASSERT_NE(dialog_bar, nullptr);
    EXPECT_EQ(dialog_bar->layout->contentsMargins().left(), 14);
    EXPECT_EQ(dialog_bar->title_label->indent(), 8);
}

TEST_F(TitleBars, PinButtonColoursFollowItsCheckedState)
{
    TitleBarPinButton pin;
    EXPECT_TRUE(pin.isCheckable());
    EXPECT_EQ(pin.size(), QSize(46, 32));
    EXPECT_EQ(pin.state_colors().second.alpha(), 0);
    pin.setChecked(true);
    EXPECT_EQ(pin.state_colors().second, QColor(theme_tokens().accent_fill));
    EXPECT_FALSE(pin.icon.isNull()) << "a pin glyph is always available";
}

TEST_F(TitleBars, CaptionButtonsAndThePinDriveTheWindow)
{
    FramelessDialog window;
    auto* bar = new FluentTitleBar(&window);
    window.setTitleBar(bar);
    auto* pin = new TitleBarPinButton(bar);
    bar->layout->insertWidget(bar->layout->indexOf(bar->minimize_button), pin);
    QObject::connect(pin, &QAbstractButton::clicked, &window, [&] {
        window.setWindowFlag(Qt::WindowStaysOnTopHint, pin->isChecked());
        window.frame.install();
        window.show();
    });
    window.setGeometry(300, 200, 420, 240);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(pin, Qt::LeftButton);
    EXPECT_TRUE(pin->isChecked());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(bar->minimize_button, Qt::LeftButton);
    EXPECT_TRUE(wait_until([&] { return window.isMinimized(); }));
    window.showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(bar->close_button, Qt::LeftButton);
    EXPECT_TRUE(wait_until([&] { return !window.isVisible(); }));
}

TEST_F(TitleBars, FrostedDialogsAreTranslucentOnlyWhereComposited)
{
    FrostedFramelessDialog dialog;
    EXPECT_EQ(dialog.testAttribute(Qt::WA_TranslucentBackground),
              platform::integration().window_system()->compositor_running());
    EXPECT_EQ(dialog.surface_radius(), dialog.testAttribute(Qt::WA_TranslucentBackground) ? 8 : 0);
    if (qEnvironmentVariableIsSet("VELQA_TEST_DESKTOP")) {
        EXPECT_TRUE(platform::integration().window_system()->compositor_running())
            << "the test desktop runs a compositor";
    }
}

// ---- Message dialogs ---------------------------------------------------------------------

// Runs action on the next StandardDialog that appears (from inside its nested event loop).
void on_next_dialog(const std::function<void(StandardDialog*)>& action)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<StandardDialog*>(w);
            if (dialog && dialog->isVisible()) {
                timer->stop();
                timer->deleteLater();
                action(dialog);
                return;
            }
        }
    });
    timer->start();
}

PushButton* button_labelled(StandardDialog* dialog, const QString& label)
{
    for (const auto& entry : dialog->button_row->entries)
        if (entry.first->text() == label)
            return entry.first;
    return nullptr;
}

void click(StandardDialog* dialog, const QString& label)
{
    PushButton* button = button_labelled(dialog, label);
    ASSERT_NE(button, nullptr) << label.toStdString();
    button->click();
}

void press_escape(StandardDialog* dialog)
{
    QTest::keyClick(dialog, Qt::Key_Escape);
}

using MessageDialogs = Kit;

TEST_F(MessageDialogs, QuestionsAnswerByTheButtonOrTheClosingRule)
{
    on_next_dialog([](StandardDialog* d) { click(d, "Yes"); });
    EXPECT_TRUE(StandardDialog::askYesNo(nullptr, "Delete", "Delete it?"));
    on_next_dialog([](StandardDialog* d) { click(d, "No"); });
    EXPECT_FALSE(StandardDialog::askYesNo(nullptr, "Delete", "Delete it?"));
    on_next_dialog(press_escape);
    EXPECT_FALSE(StandardDialog::askYesNo(nullptr, "Delete", "Delete it?"));

    const std::vector<StandardDialogButton> save_cancel = {{"save", "Save", QDialogButtonBox::AcceptRole},
                                                           {"cancel", "Cancel", QDialogButtonBox::RejectRole}};
    on_next_dialog([](StandardDialog* d) { click(d, "Save"); });
    EXPECT_EQ(StandardDialog::execWithButtons(nullptr, "Save", "Save changes?", save_cancel), "save");
    on_next_dialog(press_escape);
    EXPECT_EQ(StandardDialog::execWithButtons(nullptr, "Save", "Save changes?", save_cancel), "cancel");
    on_next_dialog(press_escape);
    EXPECT_FALSE(StandardDialog::execWithButtons(nullptr, "Save", "Save?", {{"save", "Save", 0}}).isValid());
    on_next_dialog(press_escape);
    EXPECT_FALSE(StandardDialog::execWithButtons(nullptr, "Empty", "No buttons", {}).isValid());

    on_next_dialog([](StandardDialog* d) {
        EXPECT_EQ(d->windowModality(), Qt::WindowModal);
        click(d, "OK");
    });
    StandardDialog::showMessage(nullptr, "Saved", "The file was saved.");
}

// The caption buttons, the pin and the question's answers are asked in the context the
// translation files hold them in, not found by the fallback to another context with the same
// source: the pin reads the title bar's "置頂" in Traditional Chinese, not the pin window's words.
TEST_F(MessageDialogs, EveryTextIsAskedInTheContextOfItsTranslation)
{
    const struct {
        const char* language;
        const char* close;
        const char* pin;
        const char* yes;
    } cases[] = {
        {"ja", "閉じる", "常に手前に表示", "はい"},
        {"zh_TW", "關閉", "置頂", "是"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(set_language(QString::fromLatin1(c.language)));
        test::AskedTexts asked;
        QCoreApplication::installTranslator(&asked);
        {
            FramelessWindow window;
            window.setTitleBar(new FluentTitleBar(&window));
            EXPECT_EQ(window.title_bar->close_button->accessibleName(), QString::fromUtf8(c.close));
            const TitleBarPinButton pin;
            EXPECT_EQ(pin.accessibleName(), QString::fromUtf8(c.pin));
            on_next_dialog([&](StandardDialog* d) {
                // An untranslated button still ends the question, so the tests after this one run.
                PushButton* yes = button_labelled(d, QString::fromUtf8(c.yes));
                EXPECT_NE(yes, nullptr);
                yes ? yes->click() : press_escape(d);
            });
            EXPECT_TRUE(StandardDialog::askYesNo(nullptr, "Delete", "Delete it?"));
        }
        QCoreApplication::removeTranslator(&asked);
        EXPECT_GT(test::expect_asked_where_held(asked, QString::fromLatin1(c.language)), 5);
    }
    set_language(QStringLiteral("en"));
}

TEST_F(MessageDialogs, CheckQuestionReportsAnswerAndBox)
{
    on_next_dialog([](StandardDialog* d) {
        d->findChild<QCheckBox*>()->setChecked(true);
        click(d, "Yes");
    });
    EXPECT_EQ(StandardDialog::askYesNoWithCheck(nullptr, "Clear", "Clear history?", "Also pinned", false),
              std::make_pair(true, true));
    on_next_dialog([](StandardDialog* d) { click(d, "No"); });
    EXPECT_EQ(StandardDialog::askYesNoWithCheck(nullptr, "Clear", "Clear history?", "Also pinned", true),
              std::make_pair(false, true));
}

TEST_F(MessageDialogs, AParentDestroyedWhileTheQuestionRunsEndsItOnce)
{
    auto* parent = new QWidget;
    parent->resize(300, 200);
    parent->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parent));
    QPointer<StandardDialog> seen;
    on_next_dialog([&](StandardDialog* d) {
        seen = d;
        QTimer::singleShot(0, [parent] { delete parent; });
    });
    const QVariant answer = StandardDialog::execWithButtons(
        parent, "Q", "?", {{"go", "Go", QDialogButtonBox::AcceptRole}, {"stop", "Stop", QDialogButtonBox::RejectRole}});
    EXPECT_EQ(answer, "stop") << "the closing answer";
    EXPECT_TRUE(seen.isNull());
}

TEST_F(MessageDialogs, TitleTextAndWidthRules)
{
    StandardDialog untitled(nullptr, QString(), "body");
    EXPECT_TRUE(untitled.title_label->isHidden());
    untitled.setWindowTitle("Now titled");
    EXPECT_FALSE(untitled.title_label->isHidden());
    EXPECT_EQ(untitled.title_label->text(), "Now titled");
    EXPECT_GE(untitled.sizeHint().width(), 440);
    EXPECT_GT(untitled.title_label->contentsMargins().right(), 0) << "keeps clear of the close button";

    StandardDialog outside(nullptr, "Upload failed", "<b>server</b> said <img src=x>");
    EXPECT_EQ(outside.text_label->textFormat(), Qt::PlainText);
    StandardDialog rich(nullptr, "Note", "<b>bold</b>", Qt::RichText);
    EXPECT_EQ(rich.text_label->textFormat(), Qt::RichText);
}

TEST_F(MessageDialogs, NonModalNoticeWithAWideLineStopsFortyPixelsShortOfTheScreen)
{
    const QString wide(2000, QLatin1Char('W'));
    QPointer<StandardDialog> dialog = StandardDialog::showNonModal(nullptr, "Path", wide, true);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->text_label->isHidden());
    EXPECT_EQ(dialog->width(), dialog->screen()->availableGeometry().width() - 40);
    click(dialog, "OK");
    EXPECT_TRUE(wait_until([&] { return dialog.isNull(); })) << "deletes itself when closed";
}

class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public slots:
    void open(const QUrl& url) { opened.append(url); }
};

TEST_F(MessageDialogs, LinksOpenOnlyForWebAddresses)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    const QString address = "https://example.org/get?a='1'&b=<2>";
    on_next_dialog([](StandardDialog* d) {
        EXPECT_NE(d->findChild<QScrollArea*>(), nullptr);
        click(d, "Open Download Page");
    });
    StandardDialog::showTextWithLink(nullptr, "Update Available", "v2", "Download:", address, "Open Download Page");
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.first(), QUrl(address));

    on_next_dialog([](StandardDialog* d) {
        EXPECT_EQ(button_labelled(d, "Open Download Page"), nullptr);
        bool shown_plain = false;
        for (QLabel* label : d->findChildren<QLabel*>())
            shown_plain =
                shown_plain || (label->text() == "file:///etc/passwd" && label->textFormat() == Qt::PlainText);
        EXPECT_TRUE(shown_plain);
        click(d, "OK");
    });
    StandardDialog::showTextWithLink(nullptr, "Update", "v2", "Download:", "file:///etc/passwd", "Open Download Page");
    EXPECT_EQ(catcher.opened.size(), 1);
    QDesktopServices::unsetUrlHandler("https");
}

TEST_F(MessageDialogs, DialogsRunWindowModalAboveTheWindowThatOpenedThem)
{
    QWidget opener;
    opener.resize(300, 200);
    opener.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&opener));
    QDialog dialog;
    bool above_opener = false;
    QTimer::singleShot(0, &dialog, [&] {
        above_opener = dialog.windowHandle() && dialog.windowHandle()->transientParent() == opener.windowHandle();
        dialog.accept();
    });
    EXPECT_EQ(exec_dialog(&dialog, &opener), QDialog::Accepted);
    EXPECT_TRUE(above_opener);
    EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);

    auto* files = new QFileDialog(&opener);
    files->setOption(QFileDialog::DontUseNativeDialog);
    QTimer::singleShot(50, files, [files] { delete files; });
    EXPECT_EQ(exec_file_dialog(files), std::make_pair(QString(), QString())) << "deleted while running";
}

// ---- Dialog frame and button row ---------------------------------------------------------

using DialogFrames = Kit;

TEST_F(DialogFrames, ButtonRowOrdersByRoleAndSharesOneWidth)
{
    DialogButtonRow row;
    PushButton* ok = row.add_button("OK", QDialogButtonBox::AcceptRole);
    PushButton* yes = row.add_button("Yes", QDialogButtonBox::YesRole);
    EXPECT_NE(qobject_cast<PrimaryPushButton*>(ok), nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(qobject_cast<PrimaryPushButton*>(yes), nullptr);
    EXPECT_FALSE(yes->isDefault());
    ASSERT_EQ(row.entries.size(), 2);
    EXPECT_EQ(row.entries[0].first, yes);

    DialogButtonRow mixed;
    PushButton* cancel = mixed.add_button("Cancel", QDialogButtonBox::RejectRole);
    PushButton* first = mixed.add_button("First", QDialogButtonBox::ActionRole);
    PushButton* second = mixed.add_button("Second", QDialogButtonBox::ActionRole);
    PushButton* save = mixed.add_button("Save everything now and close this dialog", QDialogButtonBox::AcceptRole);
    const QList<PushButton*> expected = {save, first, second, cancel};
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(mixed.entries[i].first, expected[i]) << i;
        EXPECT_EQ(mixed.layout->indexOf(expected[i]), i);
        EXPECT_EQ(expected[i]->minimumWidth(), save->sizeHint().width()) << "every button as wide as the longest";
    }
}

TEST_F(DialogFrames, ContentHeightLeavesTheScrollAreaLimitsAlone)
{
    FluentDialog dialog;
    auto* area = new QScrollArea(dialog.body);
    area->setWidgetResizable(true);
    auto* inner = new QWidget;
    auto* inner_layout = new QVBoxLayout(inner);
    for (int i = 0; i < 5; ++i)
        inner_layout->addWidget(new QLabel(QStringLiteral("Row %1").arg(i)));
    area->setWidget(inner);
    area->setMinimumHeight(40);
    area->setMaximumHeight(90);
    dialog.body_layout->addWidget(area);
    auto* ok = new PrimaryPushButton("OK", &dialog);
    dialog.setFooterButtons({}, {ok});
    dialog.finishLayout();
    EXPECT_GE(ok->minimumWidth(), 96);
    const int height = dialog.contentHeightForWidth(area, 500);
    EXPECT_GT(height, inner->sizeHint().height());
    EXPECT_EQ(area->minimumHeight(), 40);
    EXPECT_EQ(area->maximumHeight(), 90);
}

class BandedSurface : public QWidget {
  public:
    QRect band;
    BandedSurface() { setAttribute(Qt::WA_TranslucentBackground); }

  protected:
    void paintEvent(QPaintEvent*) override { paint_dialog_frame(this, 8, band, "#FF0000"); }
};

TEST_F(DialogFrames, BandSeparatorsOnlyWhereTheBandMeetsTheSurface)
{
    BandedSurface surface;
    surface.resize(100, 100);
    const QColor stroke = parse_color(theme_tokens().layer_stroke);
    const auto row_colour = [&](int y) { return surface.grab().toImage().pixelColor(50, y); };
    surface.band = QRect(0, 30, 100, 40); // rows 30..69
    EXPECT_EQ(row_colour(30).rgb(), blend_colors(stroke, QColor("#FF0000")).rgb());
    EXPECT_EQ(row_colour(50), QColor("#FF0000"));
    EXPECT_EQ(row_colour(69).rgb(), blend_colors(stroke, QColor("#FF0000")).rgb());
    surface.band = QRect(0, 0, 100, 100); // the whole height: the border alone closes it
    EXPECT_EQ(row_colour(1), QColor("#FF0000"));
    EXPECT_EQ(row_colour(98), QColor("#FF0000"));
    surface.band = QRect();
    EXPECT_EQ(row_colour(50), parse_color(theme_tokens().window_background)) << "no band, only the surface";
}

// ---- Switches ----------------------------------------------------------------------------

using Switches = Kit;

TEST_F(Switches, TogglesByClickInsideAndKeysOnly)
{
    QWidget host;
    auto* button = new SwitchButton(&host);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QSignalSpy changed(button, &SwitchButton::checkedChanged);
    button->setChecked(false);
    EXPECT_EQ(changed.count(), 0) << "same state emits nothing";
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(button->isChecked());
    QTest::mouseClick(button, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(button->isChecked());
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(100, 5));
    EXPECT_TRUE(button->isChecked()) << "released outside";
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(Switches, AnimatesFromWhereTheKnobStandsAndJumpsWithoutAnimations)
{
    QWidget host;
    auto* button = new SwitchButton(&host);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    button->setChecked(true);
    ASSERT_TRUE(wait_until([&] { return button->progress() > 0.2; }));
    button->setChecked(false);
    const double from = button->knob_animation()->startValue().toDouble();
    EXPECT_GT(from, 0.2);
    EXPECT_LT(from, 1.0);
    ASSERT_TRUE(wait_until([&] { return button->progress() == 0.0; }));

    set_animations(false);
    button->setChecked(true);
    EXPECT_EQ(button->progress(), 1.0);
    CheckBox box("Check");
    box.setChecked(true);
    EXPECT_EQ(box.progress(), 1.0);
}

TEST_F(Switches, AreCheckableButtonsThatGroupAndTellTheirStateAndName)
{
    QWidget host;
    auto* first = new SwitchButton(&host);
    auto* second = new SwitchButton(&host);
    QButtonGroup group; // exclusive
    group.addButton(first);
    group.addButton(second);
    QSignalSpy changed(first, &SwitchButton::checkedChanged);
    first->setChecked(true);
    second->click();
    EXPECT_FALSE(first->isChecked()) << "the group unchecks the other switch";
    EXPECT_EQ(changed.count(), 2);
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_TRUE(first->isChecked());
    EXPECT_FALSE(second->isChecked());

    QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(first);
    ASSERT_NE(seen, nullptr);
    EXPECT_TRUE(seen->state().checkable);
    EXPECT_TRUE(seen->state().checked);

    SwitchSettingCard card(FluentIcon::Camera, "Auto save", QString());
    QAccessibleInterface* on_card = QAccessible::queryAccessibleInterface(card.switch_button);
    ASSERT_NE(on_card, nullptr);
    EXPECT_EQ(on_card->text(QAccessible::Name), "Auto save");
}

TEST_F(Switches, LabeledSwitchFollowsItsButtonAndMirrorsRightToLeft)
{
    LabeledSwitch labelled("Auto save");
    labelled.resize(200, 30);
    labelled.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&labelled));
    labelled.setChecked(true);
    EXPECT_TRUE(labelled.switch_button->isChecked());
    labelled.setLayoutDirection(Qt::RightToLeft);
    labelled.resize(201, 30);
    ASSERT_TRUE(wait_until([&] { return labelled.switch_button->x() == 4; })) << labelled.switch_button->x();
}

// ---- Setting cards and groups ------------------------------------------------------------

using SettingCards = Kit;

TEST_F(SettingCards, DescriptionControlsColumnAndIndent)
{
    SettingCard card(FluentIcon::Camera, "Title", QString());
    EXPECT_TRUE(card.content_label->isHidden());
    card.setContent("More");
    EXPECT_FALSE(card.content_label->isHidden());
    card.setContent(QString());
    EXPECT_TRUE(card.content_label->isHidden());

    auto* wide = new QWidget(card.controls_container);
    wide->setMinimumWidth(150);
    auto* hidden = new QWidget(card.controls_container);
    hidden->setMinimumWidth(300);
    hidden->hide();
    card.addWidget(hidden);
    card.addWidget(wide);
    EXPECT_EQ(card.controls_width(), 150) << "hidden controls do not count";
    EXPECT_EQ(card.controls_container->width(), 150);
    auto* more = new QWidget(card.controls_container);
    more->setMinimumWidth(100);
    card.addWidget(more, Qt::AlignRight);
    EXPECT_EQ(card.controls_container->minimumWidth(), 204) << "capped";
    EXPECT_EQ(card.minimumSizeHint().width(), 180);

    SubSwitchSettingCard sub("Dependent", QString());
    EXPECT_TRUE(sub.icon_badge->isHidden());
    EXPECT_EQ(sub.main_layout->contentsMargins().left(), 56);
    EXPECT_EQ(sub.minimumHeight(), 52);
}

TEST_F(SettingCards, GroupFoldsDependentRowsUnderTheRowAbove)
{
    SettingCardGroup group("General");
    auto* orphan = new SubSwitchSettingCard("Orphan", QString(), &group);
    group.addSettingCard(orphan);
    EXPECT_EQ(group.card_layout->indexOf(orphan), 0) << "no row above: a plain row";
    auto* second_orphan = new SubSwitchSettingCard("Orphan 2", QString(), &group);
    group.addSettingCard(second_orphan);
    EXPECT_EQ(group.card_layout->indexOf(second_orphan), 1);

    auto* row = new SwitchSettingCard(FluentIcon::Pin, "Row", QString(), &group);
    group.addSettingCard(row);
    for (int i = 0; i < 3; ++i)
        group.addSettingCard(new SubSwitchSettingCard(QStringLiteral("Dep %1").arg(i), QString(), &group));
    ASSERT_EQ(group.expanders_by_card.size(), 1);
    SettingExpander* expander = group.expanders_by_card.value(row);
    EXPECT_EQ(group.card_layout->indexOf(expander), 2) << "the row keeps its place";
    EXPECT_EQ(expander->body_cards.size(), 3);
    EXPECT_EQ(group.cards.size(), 6);

    auto* hidden_row = new SettingCard(IconArg{}, "Hidden row", QString(), &group);
    hidden_row->hide();
    group.addSettingCard(hidden_row);
    group.addSettingCard(new SubSwitchSettingCard("Dep", QString(), &group));
    EXPECT_TRUE(is_explicitly_hidden(group.expanders_by_card.value(hidden_row)));

    group.resize(600, 400);
    group.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&group));
    int column = -1;
    for (SettingCard* card : group.findChildren<SettingCard*>()) {
        if (!card->isVisibleTo(&group))
            continue;
        if (column < 0)
            column = card->controls_container->width();
        EXPECT_EQ(card->controls_container->width(), column) << card->title_label->text().toStdString();
    }
    EXPECT_GT(column, 0);
}

TEST_F(SettingCards, HidingCardsClosesSectionsAndShowsOnlyInnerSeparators)
{
    set_animations(false);
    SettingCardGroup group("Group");
    auto* row = new SwitchSettingCard(IconArg{}, "Row", QString(), &group);
    group.addSettingCard(row);
    QList<SubSwitchSettingCard*> deps;
    for (int i = 0; i < 3; ++i) {
        deps.append(new SubSwitchSettingCard(QStringLiteral("Dep %1").arg(i), QString(), &group));
        group.addSettingCard(deps.last());
    }
    group.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&group));
    SettingExpander* expander = group.expanders_by_card.value(row);
    EXPECT_TRUE(expander->body->isExpanded());
    EXPECT_TRUE(row->square_bottom);
    group.setCardVisible(deps[0], false);
    EXPECT_EQ(expander->separators[0], nullptr);
    EXPECT_TRUE(is_explicitly_hidden(expander->separators[1])) << "nothing visible above card 1 then";
    EXPECT_FALSE(is_explicitly_hidden(expander->separators[2]));
    group.setCardVisible(deps[1], false);
    group.setCardVisible(deps[2], false);
    EXPECT_FALSE(expander->body->isExpanded());
    EXPECT_TRUE(expander->arrow->isHidden());
    EXPECT_FALSE(row->square_bottom);
    group.setCardVisible(deps[2], true);
    EXPECT_TRUE(expander->body->isExpanded());
    EXPECT_FALSE(expander->arrow->isHidden());
    group.setCardVisible(row, false);
    EXPECT_TRUE(expander->isHidden()) << "the header hides its whole section";

    ExpandLayout empty;
    empty.setContentsMargins(3, 5, 7, 11);
    EXPECT_EQ(empty.heightForWidth(100), 16);
}

// ---- Fold boxes --------------------------------------------------------------------------

struct FoldHost {
    QWidget window;
    FoldBox* box = nullptr;
    QWidget* filler = nullptr;
    FoldHost()
    {
        auto* layout = new QVBoxLayout(&window);
        box = new FoldBox(&window);
        auto* body_layout = new QVBoxLayout(box->body());
        body_layout->setContentsMargins(0, 0, 0, 0);
        filler = new QWidget(box->body());
        filler->setFixedHeight(120);
        body_layout->addWidget(filler);
        layout->addWidget(box);
        layout->addStretch(1);
        window.resize(300, 400);
        window.show();
    }
};

using FoldBoxes = Kit;

TEST_F(FoldBoxes, OpensAndClosesToExactHeights)
{
    FoldHost host;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window));
    QSignalSpy finished(host.box, &FoldBox::finished);
    host.box->setExpanded(true, true);
    EXPECT_TRUE(host.box->isAnimating());
    ASSERT_TRUE(wait_until([&] { return finished.count() == 1; }));
    EXPECT_EQ(host.box->height(), 120);
    EXPECT_EQ(host.box->body_height(), 120);
    EXPECT_FALSE(host.box->isHidden());
    host.box->setExpanded(false, true);
    ASSERT_TRUE(wait_until([&] { return finished.count() == 2; }));
    EXPECT_EQ(host.box->height(), 0);
    EXPECT_TRUE(host.box->isHidden());

    set_animations(false);
    host.box->setExpanded(true, true);
    EXPECT_FALSE(host.box->isAnimating());
    EXPECT_EQ(host.box->height(), 120);
    EXPECT_EQ(finished.count(), 2) << "an instant change does not report finishing";
    host.filler->setFixedHeight(80);
    host.box->setExpanded(true, false);
    EXPECT_EQ(host.box->height(), 80) << "the same state re-fits an open box";
}

TEST_F(FoldBoxes, VeiledCloseContinuesFromTheVeilsOpacity)
{
    FoldHost host;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window));
    host.box->setVeil([] { return QColor(Qt::white); }, 3);
    host.box->setExpanded(true, true);
    EXPECT_EQ(host.box->phase(), FoldBox::OpeningVeiled);
    ASSERT_TRUE(wait_until([&] { return host.box->phase() == FoldBox::Unveiling && host.box->veil_opacity() < 0.9; }));
    const double opacity = host.box->veil_opacity();
    host.box->setExpanded(false, true);
    EXPECT_EQ(host.box->phase(), FoldBox::Veiling);
    EXPECT_EQ(host.box->veil_animation().duration(), std::max(round_half_away((1 - opacity) * 83), 1));
    EXPECT_EQ(host.box->veil_animation().startValue().toDouble(), opacity);
    ASSERT_TRUE(wait_until([&] { return host.box->phase() == FoldBox::ClosingVeiled; }));
    EXPECT_EQ(host.box->height_animation().duration(), 167);
    ASSERT_TRUE(wait_until([&] { return !host.box->isAnimating(); }));
    EXPECT_TRUE(host.box->isHidden());
}

TEST_F(FoldBoxes, HiddenParentsChangeWithoutAnimation)
{
    QWidget hidden_parent;
    FoldBox box(&hidden_parent);
    box.setExpanded(true, true);
    EXPECT_FALSE(box.isAnimating());
    EXPECT_TRUE(box.isExpanded());
}

// ---- Navigation --------------------------------------------------------------------------

struct NavHost {
    NavigationInterface nav;
    int clicks = 0;
    NavHost()
    {
        nav.resize(260, 500);
        nav.addItem("general", FluentIcon::Setting, "General", [this] { ++clicks; });
        nav.addItem("capture", FluentIcon::Camera, "Capture", [this] { ++clicks; });
        nav.addSeparator();
        nav.addItem("about", FluentIcon::Info, "About", {}, NavigationItemPosition::Bottom);
        nav.show();
    }
    NavItemButton* row(const QString& key) { return nav.items.value(key); }
};

using Navigation = Kit;

TEST_F(Navigation, PressesSelectOrAskForTheArrow)
{
    NavHost host;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.nav));
    QSignalSpy arrows(&host.nav, &NavigationInterface::arrowClicked);
    host.nav.setItemExpandable("capture", true);
    QTest::mouseClick(host.row("capture"), Qt::LeftButton, {}, QPoint(20, 18));
    EXPECT_EQ(host.nav.currentKey, "capture");
    EXPECT_TRUE(host.row("capture")->isChecked());
    EXPECT_EQ(host.clicks, 1);
    QTest::mouseClick(host.row("capture"), Qt::LeftButton, {}, QPoint(20, 18));
    EXPECT_EQ(arrows.count(), 1) << "a press on the current expandable item asks to fold";
    EXPECT_EQ(host.clicks, 1);

    host.nav.setCurrentItem("general");
    QSignalSpy clicked(host.row("capture"), &QPushButton::clicked);
    QTest::mouseClick(host.row("capture"), Qt::LeftButton, {}, QPoint(host.row("capture")->width() - 5, 18));
    EXPECT_EQ(arrows.count(), 2) << "the arrow zone";
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_TRUE(host.row("general")->isChecked());

    host.nav.setItemExpanded("capture", true, false);
    QTest::mouseClick(host.row("capture"), Qt::LeftButton, {}, QPoint(20, 18));
    EXPECT_EQ(arrows.count(), 3) << "expanded, not current";
    EXPECT_TRUE(host.row("general")->isChecked()) << "the check returns to the current item";

    host.nav.setFocus();
    host.row("capture")->setFocus();
    host.nav.setItemExpanded("capture", false, false);
    QTest::keyClick(host.row("capture"), Qt::Key_Right);
    EXPECT_EQ(arrows.count(), 4);
}

TEST_F(Navigation, SubItemsAreKeptClampedAndRemoved)
{
    NavHost host;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.nav));
    host.nav.setSubItems("capture", {"One", "Two", "Three"});
    ASSERT_EQ(host.nav.subItemCount("capture"), 3);
    const NavSubButton* first = host.nav.subLists.value("capture")->buttons[0];
    host.nav.setSubItems("capture", {"One", "Two", "Three"});
    EXPECT_EQ(host.nav.subLists.value("capture")->buttons[0], first) << "same texts: nothing rebuilt";

    host.nav.setCurrentSubItem("capture", 2);
    EXPECT_TRUE(host.row("capture")->highlighted);
    host.nav.setSubItems("capture", {"One", "Two"});
    EXPECT_EQ(host.nav.currentSubIndex, 1);
    EXPECT_EQ(host.nav.currentSubKey, "capture");
    host.nav.setSubItems("capture", {});
    EXPECT_EQ(host.nav.subItemCount("capture"), 0);
    EXPECT_EQ(host.nav.currentSubIndex, -1);
    EXPECT_FALSE(host.row("capture")->highlighted);

    host.nav.setSubItems("about", {"x"});
    host.nav.setItemExpandable("about", true);
    host.nav.setItemExpanded("about", true, false);
    EXPECT_EQ(host.nav.subItemCount("about"), 0) << "pinned rows take no sub-items";
    EXPECT_FALSE(host.row("about")->expandable);
    EXPECT_FALSE(host.nav.isItemExpanded("about"));
    EXPECT_EQ(host.nav.subItemCount("missing"), 0);

    QSignalSpy sub_clicks(&host.nav, &NavigationInterface::subItemClicked);
    host.nav.setSubItems("general", {"A", "B"});
    host.nav.setItemExpanded("general", true, false);
    ASSERT_TRUE(wait_until([&] { return host.nav.subLists.value("general")->buttons[1]->isVisible(); }));
    QTest::mousePress(host.nav.subLists.value("general")->buttons[1], Qt::LeftButton);
    ASSERT_EQ(sub_clicks.count(), 1);
    EXPECT_EQ(sub_clicks[0][1].toInt(), 1);
}

TEST_F(Navigation, IndicatorGlidesToTheSelectedRow)
{
    NavHost host;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.nav));
    host.nav.setCurrentItem("general");
    NavIndicator* indicator = host.nav.indicator;
    ASSERT_TRUE(wait_until([&] { return indicator->target == host.row("general"); }));
    const QRectF at_general = indicator->currentRect();
    EXPECT_EQ(at_general.width(), 3);
    EXPECT_EQ(at_general.height(), 16);
    host.nav.setCurrentItem("capture");
    ASSERT_TRUE(wait_until([&] { return indicator->target == host.row("capture"); }));
    EXPECT_EQ(indicator->animation.state(), QAbstractAnimation::Running);
    EXPECT_EQ(indicator->fromRect, at_general);
    ASSERT_TRUE(wait_until([&] { return indicator->progress == 1.0; }));
    const QPoint p = host.row("capture")->mapTo(host.nav.content, QPoint(0, 0));
    EXPECT_EQ(indicator->currentRect(), QRectF(p.x(), p.y() + 10, 3, 16));
    EXPECT_FALSE(host.row("about")->indicatorManaged) << "pinned rows draw their own mark";

    set_animations(false);
    host.nav.setCurrentItem("general");
    ASSERT_TRUE(wait_until([&] { return indicator->target == host.row("general"); }));
    EXPECT_EQ(indicator->progress, 1.0) << "jumps without animations";
}

// A column taller than its panel, so that rows near its end start below the visible area.
struct ScrolledNavHost {
    NavigationInterface nav;
    ScrolledNavHost()
    {
        nav.resize(260, 240);
        for (int i = 0; i < 14; ++i)
            nav.addItem(QStringLiteral("row%1").arg(i), FluentIcon::Setting, QStringLiteral("Row %1").arg(i));
        nav.show();
    }
    bool at_rest() const
    {
        const NavIndicator* bar = nav.indicator;
        return !bar->syncPending && bar->animation.state() != QAbstractAnimation::Running;
    }
};

TEST_F(Navigation, UnfoldedGroupScrollsItsChosenRowIntoView)
{
    const QList<QString> sections{"One", "Two", "Three", "Four", "Five"};
    // Sub-items known before the group unfolds or only after, the first section chosen or a
    // later one.
    const struct {
        const char* name;
        bool items_first;
        int chosen;
    } cases[] = {
        {"listed, first", true, 0}, {"listed, last", true, 4}, {"late, first", false, 0}, {"late, third", false, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScrolledNavHost host;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.nav));
        const QString key = "row12";
        host.nav.setCurrentItem("row0");
        host.nav.setItemExpandable(key, true);
        if (c.items_first)
            host.nav.setSubItems(key, sections);
        host.nav.setItemExpanded(key, true, true);
        if (!c.items_first)
            host.nav.setSubItems(key, sections);
        host.nav.setCurrentItem(key);
        host.nav.setCurrentSubItem(key, c.chosen);
        NavSubList* list = host.nav.subLists.value(key);
        ASSERT_TRUE(wait_until([&] { return !list->isAnimating() && !host.nav.pendingVisible && host.at_rest(); }));
        const QWidget* viewport = host.nav.scrollArea->viewport();
        const auto shown_whole = [&](const QWidget* row) {
            return viewport->rect().contains(QRect(row->mapTo(viewport, QPoint(0, 0)), row->size()));
        };
        EXPECT_TRUE(shown_whole(list->buttons[c.chosen])) << "the chosen row";
        if (c.chosen == 0) {
            EXPECT_TRUE(shown_whole(host.nav.items.value(key))) << "the group's own row with its first section";
        }
    }
}

// ---- Segments and reorderable rows -------------------------------------------------------

using Segments = Kit;

TEST_F(Segments, SelectionSignalsOnceBeforeTheCallbackAndSlides)
{
    SegmentedWidget segments;
    QStringList order;
    segments.addItem("text", "Text", [&] { order << "callback"; });
    segments.addItem("image", "Image", [&] { order << "image callback"; });
    QObject::connect(&segments, &SegmentedWidget::currentItemChanged, [&](const QString& key) { order << key; });
    segments.setCurrentItem("missing");
    EXPECT_TRUE(segments.current_key.isEmpty());
    segments.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&segments));
    segments.setCurrentItem("text");
    order.clear();
    segments.setCurrentItem("text");
    EXPECT_TRUE(order.isEmpty());
    segments.item("image")->click();
    EXPECT_EQ(order, QStringList({"image", "image callback"}));
    EXPECT_EQ(segments.slide_animation.state(), QAbstractAnimation::Running);
    EXPECT_EQ(segments.from_rect, QRectF(segments.item("text")->geometry()));

    const int before = segments.item("text")->minimumWidth();
    segments.setItemPadding(false, 12);
    EXPECT_EQ(segments.item("text")->minimumWidth(), before);
    segments.setItemPadding(true, 30);
    EXPECT_GT(segments.item("text")->minimumWidth(), before);
}

TEST_F(Segments, ToggleClampsSilentlyAndFollowsItsTexts)
{
    SegmentedToggle toggle;
    toggle.set_items({"Translated", "Original"});
    QSignalSpy changed(&toggle, &SegmentedToggle::current_changed);
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.segment_rect(1).center());
    EXPECT_EQ(toggle.current, 1);
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.segment_rect(1).center());
    EXPECT_EQ(changed.count(), 1) << "the selected segment emits nothing";
    const int width = toggle.width();
    toggle.set_items({"Translated"});
    EXPECT_EQ(toggle.current, 0);
    EXPECT_EQ(changed.count(), 1);
    toggle.set_items({"Translated text", "Original text"});
    EXPECT_GT(toggle.width(), width);
    EXPECT_EQ(toggle.index_at(QPoint(0, 0)), -1);
}

class LabelRow : public DraggableRow {
  public:
    explicit LabelRow(const QString& name) : DraggableRow(nullptr)
    {
        setObjectName(name);
        auto* layout = new QHBoxLayout(this);
        layout->addWidget(grip);
        layout->addWidget(new QLabel(name, this));
        setFixedHeight(40);
    }
};

QStringList names(const ReorderableRowList& list)
{
    QStringList out;
    for (DraggableRow* row : list.rows())
        out << row->objectName();
    return out;
}

using ReorderableRows = Kit;

TEST_F(ReorderableRows, DraggingReordersAndTheOthersSlide)
{
    ReorderableRowList list;
    list.resize(300, 400);
    for (const char* name : {"a", "b", "c", "d"})
        list.addRow(new LabelRow(name));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    DraggableRow* a = list.rows()[0];
    DraggableRow* c = list.rows()[2];
    const int below_b = c->mapToGlobal(QPoint(0, 5)).y();
    EXPECT_EQ(list.drop_index(a, below_b), 1) << "past the centre of b only";
    EXPECT_EQ(list.drop_index(a, a->mapToGlobal(QPoint(0, -200)).y()), 0);
    EXPECT_EQ(list.drop_index(a, a->mapToGlobal(QPoint(0, 2000)).y()), 3);

    QTest::mousePress(a->grip, Qt::LeftButton);
    EXPECT_TRUE(a->dragging);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, below_b), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(a->grip, &move);
    EXPECT_EQ(names(list), QStringList({"b", "a", "c", "d"}));
    DraggableRow* b = list.rows()[0];
    auto* slide = b->findChild<QPropertyAnimation*>(ReorderableRowList::kSlideName);
    ASSERT_NE(slide, nullptr) << "the displaced row slides";
    EXPECT_EQ(slide->duration(), 167);
    EXPECT_EQ(c->findChild<QPropertyAnimation*>(ReorderableRowList::kSlideName), nullptr) << "unmoved rows stay";
    QTest::mouseRelease(a->grip, Qt::LeftButton);
    EXPECT_FALSE(a->dragging);

    // A new move restarts slides from where the rows stand now, not from stale positions.
    ASSERT_TRUE(wait_until([&] { return b->pos().y() > 0; }));
    const QPoint b_now = b->pos();
    list.moveRow(a, 3);
    EXPECT_EQ(names(list), QStringList({"b", "c", "d", "a"}));
    const auto b_slides = b->findChildren<QPropertyAnimation*>(ReorderableRowList::kSlideName);
    ASSERT_EQ(b_slides.size(), 1);
    EXPECT_EQ(b_slides.first()->startValue().toPoint(), b_now);

    set_animations(false);
    list.moveRow(a, 0);
    EXPECT_EQ(names(list), QStringList({"a", "b", "c", "d"}));
    for (DraggableRow* row : list.rows())
        EXPECT_EQ(row->findChild<QPropertyAnimation*>(ReorderableRowList::kSlideName), nullptr);
    list.clearRows();
    EXPECT_TRUE(list.rows().isEmpty());
}

} // namespace
} // namespace velqa

#include "windows_desktop_test.moc"
