// The start options and the JSON form of start requests.
#include "app/command_line.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velqa;

namespace {

// Option texts are turned into argument lists, run through the parsers and the start planner, and
// compared with the expected outcome, mostly table by table. The same path is followed outward:
// parsed options become a start plan, the plan holds a request, and the request is written as JSON
// and read back. Further tests check missing pin files, unknown arguments, and the answers given
// on the terminal before any start. Each test builds its own input, so the tests can run in any
// order. Arguments that contain a space are written as a list, because the splitting helper would
// cut them apart.
QStringList split_args(const char* text)
{
    return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts);
}

// Takes origin and size, while the two-point QRect constructor takes the last pixel inside the
// rectangle. For -1920,0,1920,1080 the right edge is -1920 + 1920 - 1 = -1 and the bottom is 1079,
// which is what the table's two-point rows spell out.
QRect rect_xywh(int x, int y, int w, int h)
{
    return QRect(x, y, w, h);
}

// A refused row is compared by its ok flag and the rejected option alone; the columns after them
// count only where ok is true.
struct CaptureCase {
    const char* name;
    QStringList args;
    bool ok;
    QString rejected; // the option named by the warning
    QString action;
    // Stays at select when neither --full nor --region is given, whatever the action.
    CaptureArea area;
    QRect region;
    // Whole numbers from 0 to 60 are accepted, and 0 stands for a start without --delay.
    int delay;
};

} // namespace

TEST(CommandLine, CaptureOptionsFollowTheTable)
{
    // The rows pin down both sides of each limit. A region is refused once its far edge leaves the
    // 32-bit range: 2147483000 + 1000 - 1 is 2147483999, above 2147483647, while width 2147483647
    // from x = 0 ends at 2147483646 and passes. An option takes the next argument as its value
    // even if that looks like an option, so "--delay --full" is refused as a bad delay. Repeating
    // an option lets the last value win, but --full and --region exclude each other in either
    // order and are named in one fixed order.
    const CaptureCase cases[] = {
        {"plain capture", split_args("--capture"), true, {}, {}, CaptureArea::select, {}, 0},
        {"action and delay", split_args("--capture=ocr --delay 5"), true, {}, "ocr", CaptureArea::select, {}, 5},
        {"unknown action", split_args("--capture=bogus"), false, "--capture=bogus", {}, CaptureArea::select, {}, 0},
        {"action is case-sensitive",
         split_args("--capture=OCR"),
         false,
         "--capture=OCR",
         {},
         CaptureArea::select,
         {},
         0},
        {"empty action", split_args("--capture="), false, "--capture=", {}, CaptureArea::select, {}, 0},
        {"full", split_args("--full"), true, {}, {}, CaptureArea::full, {}, 0},
        {"negative origin",
         split_args("--region -1920,0,1920,1080"),
         true,
         {},
         {},
         CaptureArea::region,
         QRect(QPoint(-1920, 0), QPoint(-1, 1079)),
         0},
        {"spaces after commas",
         QStringList{"--region", "10, 20, 300, 200"},
         true,
         {},
         {},
         CaptureArea::region,
         rect_xywh(10, 20, 300, 200),
         0},
        {"zero width", split_args("--region 0,0,0,10"), false, "--region", {}, CaptureArea::select, {}, 0},
        {"three parts", split_args("--region 1,2,3"), false, "--region", {}, CaptureArea::select, {}, 0},
        {"empty part", split_args("--region 1,,3,4"), false, "--region", {}, CaptureArea::select, {}, 0},
        {"beyond 32 bits", split_args("--region 0,0,2147483648,1"), false, "--region", {}, CaptureArea::select, {}, 0},
        {"right edge overflows",
         split_args("--region 2147483000,0,1000,10"),
         false,
         "--region",
         {},
         CaptureArea::select,
         {},
         0},
        {"widest that fits",
         split_args("--region 0,0,2147483647,1"),
         true,
         {},
         {},
         CaptureArea::region,
         QRect(QPoint(0, 0), QPoint(2147483646, 0)),
         0},
        {"region without value", split_args("--region"), false, "--region", {}, CaptureArea::select, {}, 0},
        {"delay 60", split_args("--delay 60"), true, {}, {}, CaptureArea::select, {}, 60},
        {"delay 61", split_args("--delay 61"), false, "--delay", {}, CaptureArea::select, {}, 0},
        {"delay -1", split_args("--delay -1"), false, "--delay", {}, CaptureArea::select, {}, 0},
        {"delay last", split_args("--capture --delay"), false, "--delay", {}, CaptureArea::select, {}, 0},
        {"value may look like an option",
         split_args("--delay --full"),
         false,
         "--delay",
         {},
         CaptureArea::select,
         {},
         0},
        {"full then region",
         split_args("--full --region 0,0,10,10"),
         false,
         "--full --region",
         {},
         CaptureArea::region,
         rect_xywh(0, 0, 10, 10),
         0},
        {"region then full",
         split_args("--region 0,0,10,10 --full"),
         false,
         "--full --region",
         {},
         CaptureArea::full,
         rect_xywh(0, 0, 10, 10),
         0},
        {"last value wins",
         split_args("--capture=copy --delay 3 --capture=pin --delay 4"),
         true,
         {},
         "pin",
         CaptureArea::select,
         {},
         4},
        {"pin options are skipped",
         split_args("--pin /a/b.png --pin-clipboard"),
         true,
         {},
         {},
         CaptureArea::select,
         {},
         0},
        {"blank save", QStringList{"--save", "  "}, false, "--save", {}, CaptureArea::select, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CaptureArgs parsed = parse_capture_args(c.args);
        EXPECT_EQ(parsed.ok, c.ok);
        EXPECT_EQ(parsed.rejected_option, c.rejected);
        // The values parsed before a refusal are not part of the contract checked here, so the
        // comparison stops at the option named.
        if (!c.ok)
            continue;
        EXPECT_EQ(parsed.capture.action, c.action);
        EXPECT_EQ(parsed.capture.area, c.area);
        EXPECT_EQ(parsed.capture.region, c.region);
        EXPECT_EQ(parsed.capture.delay, c.delay);
    }
}

TEST(CommandLine, RequestedStaysAsItWasWhenTheParseStops)
{
    // The delay of 99 is above the limit of 60, so this parse is refused, yet the start still
    // counts as one that asked for a capture. Pin options alone do not count as such a request.
    EXPECT_TRUE(parse_capture_args(split_args("--delay 99 --capture")).requested);
    EXPECT_FALSE(parse_capture_args(split_args("--pin /a.png --pin-clipboard")).requested);
}

TEST(CommandLine, SaveFolderIsMadeAbsoluteAndRecoversSwallowedOptions)
{
    // On Windows a backslash before a closing quote escapes the quote, so --save "C:\shots\"
    // --full arrives as one argument holding a quote and the options after it. The parser must cut
    // the folder at the quote and read the rest as options; otherwise --full would be lost inside
    // a folder name.
    const CaptureArgs swallowed = parse_capture_args(QStringList{"--save", "/srv/shots\" --full"});
    ASSERT_TRUE(swallowed.ok);
    EXPECT_EQ(swallowed.capture.save_dir, "/srv/shots");
    EXPECT_EQ(swallowed.capture.area, CaptureArea::full);

    // A relative folder is resolved against the current directory and cleaned on the way:
    // "shots/./today//" loses its dot part and its trailing slashes and gets the platform's
    // separators.
    const CaptureArgs relative = parse_capture_args(QStringList{"--save", "shots/./today//"});
    ASSERT_TRUE(relative.ok);
    EXPECT_EQ(relative.capture.save_dir, QDir::toNativeSeparators(QDir::current().absoluteFilePath("shots/today")));
}

TEST(CommandLine, PinPathsAreAllOrNothing)
{
    // Order and duplicates are kept: naming the same picture twice gives two entries.
    const PinArgs two = parse_pin_args(split_args("--pin C:\\a.png --pin /home/u/b.png --pin C:\\a.png"));
    EXPECT_TRUE(two.has_pins);
    EXPECT_EQ(two.files, (QStringList{"C:\\a.png", "/home/u/b.png", "C:\\a.png"}));

    // One bad path drops the good ones with it, and the rejected flag is what tells this outcome
    // apart from a start that named no pins at all.
    const PinArgs dropped = parse_pin_args(split_args("--pin C:\\a.png --pin relative.png"));
    EXPECT_FALSE(dropped.has_pins);
    EXPECT_TRUE(dropped.files.isEmpty());
    EXPECT_TRUE(dropped.rejected);

    // Each file needs its own --pin. The second path here is not collected, and it does not spoil
    // the first one either.
    EXPECT_EQ(parse_pin_args(split_args("--pin C:\\a.png C:\\b.png")).files, QStringList{"C:\\a.png"});
    EXPECT_TRUE(parse_pin_args(split_args("--pin")).rejected);
    EXPECT_TRUE(has_pin_clipboard_arg(split_args("--capture --pin-clipboard")));
    // The switch is matched as a whole word, so a form with a value attached is not taken for it.
    EXPECT_FALSE(has_pin_clipboard_arg(split_args("--pin-clipboard=1")));
}

TEST(CommandLine, PinPathRules)
{
    // The first flag is the answer of the Windows rule, the second that of the general rule, which
    // takes Windows paths and absolute paths starting with a slash. "C:a.png" fails because it is
    // relative to the drive's current directory. The length limit is 32767 characters: "C:\" plus
    // 32764 letters just fits, and one letter more is refused.
    const struct {
        QString path;
        bool windows;
        bool here;
    } cases[] = {
        {"C:\\a.png", true, true},
        {"c:/a.png", true, true},
        {"C:", false, false},
        {"C:a.png", false, false},
        {"1:\\a.png", false, false},
        {"\\\\server\\share\\a.png", true, true},
        {"\\\\?\\C:\\a.png", true, true},
        {"\\\\\\a.png", false, false},
        {"C:\\a\"b.png", false, false},
        {"C:\\a\tb.png", false, false},
        {QString("C:\\a") + QChar(0x7f), false, false},
        {"/home/u/a.png", false, true},
        {"/a", false, false},
        {"relative.png", false, false},
        {"C:\\" + QString(32764, u'a'), true, true},
        {"C:\\" + QString(32765, u'a'), false, false},
    };
    for (const auto& c : cases) {
        // The trace is cut to 40 characters because the two longest paths would flood the output
        // of a failure.
        SCOPED_TRACE(c.path.left(40).toStdString());
        EXPECT_EQ(is_valid_windows_pin_path(c.path), c.windows);
        EXPECT_EQ(is_valid_pin_path(c.path), c.here);
    }
}

TEST(CommandLine, StartPlanKeepsSaveFoldersLocalAndRejectsMixedRequests)
{
    // Valid pins take precedence, so a bad capture action beside them does not matter. A save
    // folder turns a forwardable capture into a local one, and a capture together with
    // --pin-clipboard is refused as a mixture.
    const struct {
        const char* args;
        StartKind kind;
    } cases[] = {
        {"", StartKind::plain},
        {"--pin /a/b.png --capture=bogus", StartKind::pins},
        {"--capture", StartKind::forwardable},
        {"--pin-clipboard", StartKind::forwardable},
        {"--capture --save /srv/shots", StartKind::local_only},
        {"--capture --pin-clipboard", StartKind::invalid},
        {"--capture=bogus", StartKind::invalid},
        {"--capture=ocr", StartKind::forwardable},
        {"--capture=scan_code --full", StartKind::forwardable},
        {"--capture=long_screenshot", StartKind::forwardable},
        {"--capture=translate --save /srv/shots", StartKind::local_only},
        {"--capture=record", StartKind::forwardable},
        {"--capture=quick_save", StartKind::forwardable},
        // Pins refused in every part end the start instead of turning it into a take-over.
        {"--pin relative.png", StartKind::invalid},
        {"--pin /", StartKind::invalid},
        {"--pin /a.png --pin", StartKind::invalid},
        // What else the start asked for still stands.
        {"--pin relative.png --capture", StartKind::forwardable},
        {"--pin relative.png --pin-clipboard", StartKind::forwardable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const StartPlan plan = plan_start(split_args(c.args));
        EXPECT_EQ(plan.kind, c.kind);
        // A request is present for pins, forwardable and local_only, and absent for plain and
        // invalid. A refusal text goes with invalid alone, so a caller can rely on having one or
        // the other, or neither for a plain start.
        EXPECT_EQ(plan.request.has_value(), c.kind != StartKind::plain && c.kind != StartKind::invalid);
        EXPECT_EQ(plan.refusal.isEmpty(), c.kind != StartKind::invalid);
    }
    // The pair is refused, each option named as written.
    EXPECT_EQ(plan_start(split_args("--capture=copy --delay 2 --pin-clipboard")).capture.rejected_option,
              "--capture=copy --pin-clipboard");
    EXPECT_TRUE(plan_start(split_args("--pin-clipboard --full")).refusal.startsWith("--full --pin-clipboard: "));
    // Every capture action has a window to receive it, so none is refused before it starts.
    for (const QString& action : capture_actions())
        EXPECT_EQ(plan_start({"--capture=" + action}).kind, StartKind::forwardable) << action.toStdString();
    // The save folder is the start's own: even its JSON form carries no trace of it.
    const StartPlan saved = plan_start(split_args("--capture --save /srv/shots"));
    EXPECT_FALSE(instance_request_to_json(*saved.request).contains("shots"));
}

TEST(CommandLine, PinsOfFilesThatAreNotThereAreRefusedByName)
{
    QTemporaryDir folder;
    const QString picture = folder.filePath("b.png");
    // Opening for writing creates the file, and the temporary QFile closes it again at once. The
    // picture stays empty, so this check rests on the file being there and not on its content.
    QFile(picture).open(QIODevice::WriteOnly);
    EXPECT_EQ(missing_pin_refusal(plan_start({"--pin", picture, "--capture=bogus"})), QString());
    // The existing picture comes first, so the check has to go on past a good file to find and
    // name the missing one.
    const QString missing = missing_pin_refusal(plan_start({"--pin", picture, "--pin", folder.filePath("gone.png")}));
    EXPECT_TRUE(missing.contains(folder.filePath("gone.png"))) << missing.toStdString();
    EXPECT_FALSE(missing_pin_refusal(plan_start({"--pin", folder.path()})).isEmpty()) << "a folder is no image file";
    EXPECT_EQ(missing_pin_refusal(plan_start({"--capture"})), QString());
}

TEST(CommandLine, ArgumentsNoOptionTakesAreFound)
{
    // The expected value is the first argument that no option accepts, or an empty string if there
    // is none. Options swallowed after a quote in the save folder are examined too, so "--bogus"
    // is found there although it never was an argument of its own.
    const struct {
        QStringList args;
        QString unknown;
    } cases[] = {
        {{}, {}},
        {{"--capture=copy", "--region", "0,0,9,9", "--delay", "3"}, {}},
        {{"--pin", "/a.png", "--pin", "--frobnicate"}, {}}, // a value, whatever it reads
        {{"--help", "--version", "--pin-clipboard", "--full"}, {}},
        {{"--frobnicate"}, "--frobnicate"},
        {{"--capture", "-v"}, "-v"},
        {{"--region", "1,2,3,4", "picture.png"}, "picture.png"},
        {{"--Capture"}, "--Capture"},
        {{"--pin-clipboard=1"}, "--pin-clipboard=1"},
        {{"--save", "/srv/shots\" --full"}, {}},
        {{"--save", "/srv/shots\" --bogus"}, "--bogus"},
        {{"--delay"}, {}}, // the missing value is the capture parser's refusal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(first_unknown_argument(c.args), c.unknown);
    }
}

TEST(CommandLine, HelpAndVersionAreAnsweredAndUnknownArgumentsRefusedFirst)
{
    // An empty result means there is nothing to answer and the start goes on; a filled one carries
    // the exit code and the text for each output.
    EXPECT_FALSE(answer_on_terminal({}));
    EXPECT_FALSE(answer_on_terminal({"--capture=copy", "--full"}));
    const auto help = answer_on_terminal({"--capture", "--help"});
    ASSERT_TRUE(help);
    EXPECT_EQ(help->exit_code, 0);
    EXPECT_EQ(help->out, command_line_usage());
    EXPECT_TRUE(help->error.isEmpty());
    const auto version = answer_on_terminal({"--version"});
    ASSERT_TRUE(version);
    EXPECT_EQ(version->exit_code, 0);
    EXPECT_TRUE(version->out.startsWith("velqa ")) << version->out.toStdString();
    // The unknown argument wins over --help although it comes later, and the usage text is then
    // left out of the normal output.
    const auto refused = answer_on_terminal({"--help", "--frobnicate"});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->exit_code, INVALID_ARGUMENTS_EXIT_CODE);
    EXPECT_TRUE(refused->out.isEmpty());
    EXPECT_TRUE(refused->error.contains("\"--frobnicate\"")) << refused->error.toStdString();
    // Every option the usage shows is one the program takes.
    for (QString line : command_line_usage().split('\n', Qt::SkipEmptyParts)) {
        // Cuts the explanation after "#" from the usage line; a line without one stays whole,
        // since left() with -1 returns the full string. The first word, the program's name, is
        // dropped next, leaving arguments as a user would type them.
        line = line.left(line.indexOf('#')).trimmed();
        QStringList args = line.split(' ', Qt::SkipEmptyParts).mid(1);
        EXPECT_EQ(first_unknown_argument(args), QString()) << line.toStdString();
    }
}

TEST(InstanceRequestJson, WritesTheCompactForms)
{
    // The two requests cover the optional keys between them. The second also sets a save folder,
    // which its expected JSON below does not contain.
    CaptureRequest region;
    region.area = CaptureArea::region;
    region.region = QRect(10, 20, 300, 200);
    CaptureRequest full_ocr;
    full_ocr.action = "ocr";
    full_ocr.area = CaptureArea::full;
    full_ocr.delay = 3;
    full_ocr.save_dir = "/srv/shots";
    const struct {
        InstanceRequest request;
        const char* json;
    } cases[] = {
        {{"a", CaptureRequest{}}, R"({"capture":true,"id":"a"})"},
        {{"a", region}, R"({"capture":{"area":"region","region":[10,20,300,200]},"id":"a"})"},
        {{"a", full_ocr}, R"({"capture":{"action":"ocr","area":"full","delay":3},"id":"a"})"},
        {{"a", QStringList{"/x/y.png", "C:\\z.png"}}, R"({"files":["/x/y.png","C:\\z.png"],"id":"a"})"},
        {{"a", PinClipboardRequest{}}, R"({"id":"a","pin_clipboard":true})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(instance_request_to_json(c.request), QByteArray(c.json));
        // Reading back and writing again must give the same bytes, which compares the fields
        // present in the JSON without needing equality on the request types. Keys come out in
        // alphabetical order, so "capture" and "files" precede "id" and "pin_clipboard" follows
        // it.
        const auto back = instance_request_from_json(c.json);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->id, c.request.id);
        EXPECT_EQ(back->kind(), c.request.kind());
        EXPECT_EQ(instance_request_to_json(*back), QByteArray(c.json));
    }
    const auto read_region = instance_request_from_json(instance_request_to_json({"a", region}));
    EXPECT_EQ(std::get<CaptureRequest>(read_region->payload).region, region.region);
}

TEST(InstanceRequestJson, RefusesMalformedRequests)
{
    const QByteArray long_id = R"({"id":")" + QByteArray(65, 'x') + R"(","pin_clipboard":true})";
    // Builds a list of 4097 paths, one more than is accepted; the last check of this test removes
    // one of them.
    QByteArray many_files = R"({"id":"a","files":[)";
    for (int i = 0; i < 4097; ++i)
        many_files += (i ? "," : "") + QByteArray(R"("/a.png")");
    many_files += "]}";
    const QByteArray refused[] = {
        "",
        "[]",
        "{\"id\":\"a\",\"pin_clipboard\":true",
        R"({"pin_clipboard":true})",
        R"({"id":"","pin_clipboard":true})",
        R"({"id":7,"pin_clipboard":true})",
        long_id,
        R"({"id":"a"})",
        R"({"id":"a","files":["/a.png"],"pin_clipboard":true})",
        R"({"id":"a","pin_clipboard":false})",
        R"({"id":"a","pin_clipboard":1})",
        R"({"id":"a","files":[]})",
        R"({"id":"a","files":["relative.png"]})",
        R"({"id":"a","files":[3]})",
        many_files,
        R"({"id":"a","capture":false})",
        R"({"id":"a","capture":{"action":"OCR"}})",
        R"({"id":"a","capture":{"action":5}})",
        R"({"id":"a","capture":{"area":"middle"}})",
        R"({"id":"a","capture":{"area":"full","region":[0,0,10,10]}})",
        R"({"id":"a","capture":{"area":"region"}})",
        R"({"id":"a","capture":{"area":"region","region":[0,0,0,10]}})",
        R"({"id":"a","capture":{"area":"region","region":[0,0,10]}})",
        R"({"id":"a","capture":{"area":"region","region":[0,0,10.5,10]}})",
        R"({"id":"a","capture":{"area":"region","region":[2147483000,0,1000,10]}})",
        R"({"id":"a","capture":{"delay":2.5}})",
        R"({"id":"a","capture":{"delay":61}})",
        R"({"id":"a","capture":{"delay":"5"}})",
    };
    for (const QByteArray& json : refused) {
        SCOPED_TRACE(json.left(120).toStdString());
        EXPECT_FALSE(instance_request_from_json(json).has_value());
    }
    // The reader is lenient in places: an area that is not a string, an empty action and an
    // unknown key do not refuse the request, while an unknown area name does.
    EXPECT_TRUE(instance_request_from_json(R"({"id":"a","capture":{"area":5,"action":""},"extra":1})").has_value());
    QByteArray limit_files = many_files;
    // The pattern includes the opening bracket, so it matches once and takes out just the first
    // path, leaving 4096 files, which must be accepted.
    limit_files.replace(R"(["/a.png",)", "[");
    EXPECT_TRUE(instance_request_from_json(limit_files).has_value());
}

TEST(InstanceRequestJson, UuidsAreLowerCaseWithoutBraces)
{
    // 36 characters are the 32 hexadecimal digits and 4 hyphens of a UUID; the braces that QUuid
    // adds by default would make it 38.
    const QString id = new_uuid_string();
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, id.toLower());
    EXPECT_FALSE(id.contains(u'{'));
    EXPECT_NE(id, new_uuid_string());
}
