/*
 * Feeds scripted press and release reports to ScrollMouseBindings and compares the actions that
 * come back with the expected ones. Settings reach it through a reader that maps an action id to
 * its binding text, and run() passes that reader along with each report. The object remembers
 * presses and earlier clicks between reports, so the order of reports matters and so does whether
 * a test reuses an object or makes a new one. A separate check covers usable_bindings, which turns
 * the same settings into the list of buttons to watch.
 */
#include "longshot/scroll_mouse_bindings.h"

#include <QMap>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace velqa {
namespace {

// QRect's right and bottom edges are inclusive here: x runs from 100 to 499 and y from 100 to 699.
const QRect kArea(100, 100, 400, 600);
// The cases below fall on both sides of these limits: a release moved by (3, 4) still counts as a
// click and one moved by (8, 8) does not.
const ClickLimits kLimits{10, 400, 5};

MouseBindingReader bindings_of(QMap<QString, QString> map)
{
    // The map is captured by value, so the reader stays valid after the caller's temporary is
    // gone. An id without a row gives an empty string, which stands for an unbound action.
    return [map](const QString& id) { return map.value(id); };
}

MouseReport press(const char* button, QPoint at, qulonglong time, QStringList modifiers = {})
{
    return {QString::fromLatin1(button), true, at, modifiers, time};
}

MouseReport release(const char* button, QPoint at, qulonglong time, QStringList modifiers = {})
{
    return {QString::fromLatin1(button), false, at, modifiers, time};
}

// Feeds the reports in order and returns the actions they ran.
std::vector<QString> run(ScrollMouseBindings& bindings, const MouseBindingReader& read,
                         const std::vector<MouseReport>& reports)
{
    // Reports that run nothing add no entry, so the result shows how often an action ran as well
    // as which one. State left in bindings carries over to the next call.
    std::vector<QString> actions;
    for (const MouseReport& report : reports)
        if (std::optional<QString> action = bindings.on_report(report, kArea, read))
            actions.push_back(*action);
    return actions;
}

TEST(ScrollMouseBindings, OnlyMiddleRightAndDoubleLeftWithKnownModifiersAreWatched)
{
    const InputHubBindings bindings = ScrollMouseBindings::usable_bindings(bindings_of({
        {"copy", "ctrl+right"},
        {"pin", "left"},
        {"save", "hyper+middle"},
        {"quick_save", "alt+shift+doubleleft"},
        {"close", "middle"},
    }));
    // The reader can only be asked for one id at a time, so this order comes from usable_bindings
    // and not from the map, which would sort "close" first. A doubleleft binding is listed as
    // plain left, since the pair is recognised later from the reports.
    const InputHubBindings expected = {
        {{"ctrl"}, "right"},
        {{"alt", "shift"}, "left"},
        {{}, "middle"},
    };
    EXPECT_EQ(bindings, expected);
    EXPECT_TRUE(ScrollMouseBindings::usable_bindings(bindings_of({})).empty());
}

TEST(ScrollMouseBindings, ClicksRunTheirActionOnlyWhenTheyStayInsideTheArea)
{
    const MouseBindingReader read = bindings_of({{"copy", "ctrl+right"}, {"close", "middle"}});
    struct Case {
        const char* name;
        std::vector<MouseReport> reports;
        std::vector<QString> expected;
    };
    const QPoint inside(300, 400);
    // In the last case the first middle release uses up its press, so the second release at 30
    // runs nothing, and the right press in between does not disturb it.
    const Case cases[] = {
        {"ctrl right click", {press("right", inside, 0, {"ctrl"}), release("right", inside, 50, {"ctrl"})}, {"copy"}},
        {"right click without ctrl", {press("right", inside, 0), release("right", inside, 50)}, {}},
        {"middle click", {press("middle", inside, 0), release("middle", inside + QPoint(3, 4), 50)}, {"close"}},
        {"released outside", {press("middle", inside, 0), release("middle", QPoint(600, 400), 50)}, {}},
        {"dragged", {press("middle", inside, 0), release("middle", inside + QPoint(8, 8), 50)}, {}},
        {"release without press", {release("middle", inside, 50)}, {}},
        {"the press is kept per button",
         {press("middle", inside, 0), press("right", inside, 10), release("middle", inside, 20),
          release("middle", inside, 30)},
         {"close"}},
    };
    for (const Case& c : cases) {
        // A new object for each case, because a press left pending by one case could be completed
        // by the next, whose times start at 0 again.
        ScrollMouseBindings bindings(kLimits);
        EXPECT_EQ(run(bindings, read, c.reports), c.expected) << c.name;
    }
}

TEST(ScrollMouseBindings, ASingleLeftClickNeverRunsAndADoubleOneMustBeQuickAndClose)
{
    const QPoint at(200, 200);
    const auto click = [](QPoint p, qulonglong t, QStringList modifiers = {}) {
        return std::vector<MouseReport>{press("left", p, t, modifiers), release("left", p, t + 30, modifiers)};
    };
    const auto twice = [&](std::vector<MouseReport> first, const std::vector<MouseReport>& second) {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    };
    struct Case {
        const char* name;
        QMap<QString, QString> settings;
        std::vector<MouseReport> reports;
        std::vector<QString> expected;
    };
    // Each click is released 30 after its press. In the triple click the third press comes 150
    // after the second, close enough to pair again, so a finished pair must use up both clicks. In
    // the drag case the clicks at 0 and 200 would pair by themselves, as in "double left"; the
    // drag between them has to discard the first.
    const Case cases[] = {
        {"single left bound", {{"copy", "left"}}, click(at, 0), {}},
        {"single ctrl left bound", {{"copy", "ctrl+left"}}, click(at, 0, {"ctrl"}), {}},
        {"double left", {{"pin", "doubleleft"}}, twice(click(at, 0), click(at, 200)), {"pin"}},
        {"too slow", {{"pin", "doubleleft"}}, twice(click(at, 0), click(at, 500)), {}},
        {"too far apart", {{"pin", "doubleleft"}}, twice(click(at, 0), click(at + QPoint(4, 3), 200)), {}},
        {"other modifiers", {{"pin", "doubleleft"}}, twice(click(at, 0, {"ctrl"}), click(at, 200)), {}},
        {"a triple click runs once",
         {{"pin", "doubleleft"}},
         twice(twice(click(at, 0), click(at, 150)), click(at, 300)),
         {"pin"}},
        {"a drag in between breaks the pair",
         {{"pin", "doubleleft"}},
         twice(twice(click(at, 0), {press("left", at, 100), release("left", at + QPoint(20, 0), 120)}), click(at, 200)),
         {}},
    };
    for (const Case& c : cases) {
        ScrollMouseBindings bindings(kLimits);
        EXPECT_EQ(run(bindings, bindings_of(c.settings), c.reports), c.expected) << c.name;
    }
}

TEST(ScrollMouseBindings, TheFirstRowOfASharedBindingWinsAndUnusableRowsAreSkipped)
{
    const QPoint at(300, 300);
    const std::vector<MouseReport> right_click = {press("right", at, 0), release("right", at, 40)};
    ScrollMouseBindings bindings(kLimits);
    // Both rows match the click. "save" wins by the order in which the actions are looked up, as
    // the map itself sorts "close" first.
    EXPECT_EQ(run(bindings, bindings_of({{"save", "right"}, {"close", "right"}}), right_click),
              std::vector<QString>{"save"});
    // The meta row must not end the search: it is passed over and the later "close" row still
    // runs.
    EXPECT_EQ(run(bindings, bindings_of({{"copy", "meta+right"}, {"close", "right"}}), right_click),
              std::vector<QString>{"close"});
}

TEST(ScrollMouseBindings, ClearForgetsUnfinishedClicks)
{
    const QPoint at(300, 300);
    const MouseBindingReader read = bindings_of({{"copy", "doubleleft"}, {"close", "middle"}});
    ScrollMouseBindings bindings(kLimits);
    // Leaves two things half done: one left click that could start a pair, and a middle press
    // without its release.
    run(bindings, read, {press("left", at, 0), release("left", at, 20), press("middle", at, 30)});
    bindings.clear();
    // Without the clear, the middle release would complete "close", and the left click, 60 after
    // the first at the same point, would complete the pair for "copy".
    EXPECT_TRUE(
        run(bindings, read, {release("middle", at, 40), press("left", at, 60), release("left", at, 80)}).empty());
}

} // namespace
} // namespace velqa
