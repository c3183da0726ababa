// The floor of the roads benchmark: the least a Qt Widgets program costs on this desktop for the
// jobs of velqa's roads, with none of velqa's own code. It takes velqa's arguments for them:
//   road_floor                                            a resident: a tray icon, then requests
//   road_floor --capture=copy --region x,y,w,h            the region's PNG on the clipboard
//   road_floor --capture=scan_code --region x,y,w,h       the codes read, listed in a window
// A request hands itself to a running resident (a named pipe in the home) before it makes its
// application object, as the least a forwarding start can do; without one it does the job itself.
// The grab is Qt's, the PNG Qt's writer at libpng's default level, the codes ZXing's default pass
// (ZXingReader's), the window a plain widget with a label a code.
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include <ReadBarcode.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Request {
    std::string job; // "copy" or "scan_code"
    QRect region;
};

// "--capture=<job> --region x,y,w,h" as one line (what the pipe carries) or as arguments.
bool parse(const std::string& job, const std::string& region, Request& request)
{
    int x = 0, y = 0, w = 0, h = 0;
    if ((job != "copy" && job != "scan_code") || std::sscanf(region.c_str(), "%d,%d,%d,%d", &x, &y, &w, &h) != 4 ||
        w <= 0 || h <= 0)
        return false;
    request = {job, QRect(x, y, w, h)};
    return true;
}

std::string pipe_path()
{
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "/tmp") + "/road_floor.pipe";
}

// Hands the request to a resident reading the pipe; false when none reads it.
bool hand_over(const Request& request)
{
    const int fd = ::open(pipe_path().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const QRect& r = request.region;
    const std::string line = request.job + " " + std::to_string(r.x()) + "," + std::to_string(r.y()) + "," +
                             std::to_string(r.width()) + "," + std::to_string(r.height()) + "\n";
    const bool written = ::write(fd, line.data(), line.size()) == ssize_t(line.size());
    ::close(fd);
    return written;
}

QImage grab(const QRect& region)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, region.x(), region.y(), region.width(), region.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

void copy_to_clipboard(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(data);
}

void show_codes(const QImage& image)
{
    const ZXing::Results results = ZXing::ReadBarcodes(ZXing::ImageView(
        image.constBits(), image.width(), image.height(), ZXing::ImageFormat::BGRX, int(image.bytesPerLine())));
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Codes"));
    auto* layout = new QVBoxLayout(window);
    for (const ZXing::Result& result : results) {
        auto* label = new QLabel(QString::fromStdString(result.text()));
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
    }
    if (results.empty())
        layout->addWidget(new QLabel(QStringLiteral("No code")));
    window->setMinimumWidth(360);
    window->show();
}

void run(const Request& request)
{
    const QImage image = grab(request.region);
    if (request.job == "copy")
        copy_to_clipboard(image);
    else
        show_codes(image);
}

QIcon tray_picture()
{
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setBrush(QColor(40, 110, 200));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(pixmap.rect().adjusted(2, 2, -2, -2));
    return QIcon(pixmap);
}

} // namespace

int main(int argc, char** argv)
{
    Request request;
    const bool asked = argc == 4 && std::strncmp(argv[1], "--capture=", 10) == 0 &&
                       std::strcmp(argv[2], "--region") == 0 && parse(argv[1] + 10, argv[3], request);
    if (argc > 1 && !asked) {
        std::fprintf(stderr, "usage: road_floor [--capture=copy|scan_code --region x,y,w,h]\n");
        return 64;
    }
    if (asked && hand_over(request))
        return 0;

    QApplication app(argc, argv);
    if (asked) {
        run(request);
        // A one-shot copy stays to serve the clipboard until another program takes it.
        if (request.job == "copy")
            QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &app, [] {
                if (!QGuiApplication::clipboard()->ownsClipboard())
                    QCoreApplication::quit();
            });
        return app.exec();
    }

    // The resident: its icon in the notification area, then the requests from the pipe. Opened
    // for writing too, so that a forwarder's close is no end of file.
    app.setQuitOnLastWindowClosed(false);
    const std::string path = pipe_path();
    ::unlink(path.c_str());
    if (::mkfifo(path.c_str(), 0600) != 0)
        return 1;
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 1;
    QSystemTrayIcon tray(tray_picture());
    tray.show();
    std::string pending;
    QSocketNotifier notifier(fd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        char bytes[512];
        for (ssize_t n; (n = ::read(fd, bytes, sizeof bytes)) > 0;)
            pending.append(bytes, std::size_t(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const std::string line = pending.substr(0, end);
            const std::size_t space = line.find(' ');
            Request handed;
            if (space != std::string::npos && parse(line.substr(0, space), line.substr(space + 1), handed))
                run(handed);
        }
    });
    const int code = app.exec();
    ::close(fd);
    ::unlink(path.c_str());
    return code;
}
