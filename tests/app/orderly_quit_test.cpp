// The orderly end's last step over windows that refuse their close and loops nested in the
// application's: the event loop ends every time, each window still shown is asked to close once,
// and outside every loop nothing happens.
#include "app/orderly_quit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velqa {
namespace {

// Counts the requests to close; refusing ones stay shown, as a window waiting for its task does.
class CloseCounter : public QWidget {
  public:
    explicit CloseCounter(bool refuses) : refuses_(refuses) {}
    int asked = 0;

  protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++asked;
        if (refuses_)
            event->ignore();
        else
            QWidget::closeEvent(event);
    }

  private:
    bool refuses_;
};

// A modal dialog whose Cancel only asks its work to stop: closing leaves it shown.
class StayingDialog : public QDialog {
  public:
    void reject() override {}
};

// What the application's loop returned, 99 when it was still running after the bound.
int exec_until_quit(const std::function<void()>& inside)
{
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    bound.start(10000);
    QTimer::singleShot(0, inside);
    return QCoreApplication::exec();
}

TEST(OrderlyQuit, EndsTheLoopWhateverRefusesOrRunsNestedInIt)
{
    const struct {
        const char* name;
        // Runs on the application's loop and ends up calling quit_whatever_is_open.
        std::function<void()> inside;
    } cases[] = {
        {"from the application's own loop", [] { quit_whatever_is_open(); }},
        {"from a modal dialog's loop",
         [] {
             QDialog dialog;
             QTimer::singleShot(0, &dialog, [] { quit_whatever_is_open(); });
             dialog.exec();
         }},
        {"from a modal dialog that refuses its close",
         [] {
             StayingDialog dialog;
             QTimer::singleShot(0, &dialog, [] { quit_whatever_is_open(); });
             dialog.exec();
         }},
        {"from a local event loop",
         [] {
             QEventLoop loop;
             QTimer::singleShot(0, &loop, [] { quit_whatever_is_open(); });
             loop.exec();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The window that refuses comes first and last among the shown ones, so that a quit
        // that gives up at it leaves the other one open whichever order the windows are in.
        CloseCounter refusing_first(true);
        CloseCounter plain(false);
        CloseCounter refusing_last(true);
        for (QWidget* window : {static_cast<QWidget*>(&refusing_first), static_cast<QWidget*>(&plain),
                                static_cast<QWidget*>(&refusing_last)})
            window->show();
        EXPECT_EQ(exec_until_quit(c.inside), 0);
        EXPECT_EQ(plain.asked, 1);
        EXPECT_FALSE(plain.isVisible());
        EXPECT_GE(refusing_first.asked, 1);
        EXPECT_GE(refusing_last.asked, 1);
    }
}

TEST(OrderlyQuit, OutsideEveryLoopNothingHappens)
{
    bool about_to_quit = false;
    const QMetaObject::Connection heard = QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                                                           [&about_to_quit] { about_to_quit = true; });
    CloseCounter plain(false);
    plain.show();
    quit_whatever_is_open();
    QObject::disconnect(heard);
    EXPECT_FALSE(about_to_quit);
    EXPECT_EQ(plain.asked, 0);
    EXPECT_TRUE(plain.isVisible());
}

} // namespace
} // namespace velqa
