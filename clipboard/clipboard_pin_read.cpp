#include "clipboard/clipboard_pin_read.h"

#include "clipboard_store.h"
#include "platform/clipboard.h"

#include <QBuffer>
#include <QImageReader>
#include <QMetaObject>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace velqa::clipboard {

namespace {

using Deadline = platform::ClipboardWatch::Deadline;
using Bytes = std::vector<std::uint8_t>;

// Naming the targets is one short answer; the data comes in parts, each part's wait bounded by the
// reader, so the whole may take as long as the owner sends.
constexpr auto kTargetsWait = std::chrono::seconds(2);
// The reader gives an owner about a second to start its answer. Nobody owning the clipboard is
// answered by the server at once; an owner still silent at the end of that second is busy: many
// serve one reader at a time, and a large copy the history is reading holds them for seconds.
constexpr auto kSilentOwner = std::chrono::milliseconds(800);
// How long a busy owner is waited for; pressing the hotkey again ends the wait sooner.
constexpr auto kBusyOwnerWait = std::chrono::minutes(10);
constexpr auto kDataWait = std::chrono::hours(1);
constexpr std::size_t kFileListBytes = 16u << 20;

bool offered(const std::vector<std::string>& targets, const std::string& target)
{
    return std::find(targets.begin(), targets.end(), target) != targets.end();
}

// image/png first, then every other picture type Qt decodes, in the owner's order.
std::vector<std::string> image_targets(const std::vector<std::string>& targets)
{
    std::vector<std::string> out;
    if (offered(targets, "image/png"))
        out.emplace_back("image/png");
    const QList<QByteArray> decodable = QImageReader::supportedMimeTypes();
    for (const std::string& target : targets)
        if (target != "image/png" && target.rfind("image/", 0) == 0 &&
            decodable.contains(QByteArray::fromStdString(target)))
            out.push_back(target);
    return out;
}

QByteArray shared_bytes(const Bytes& bytes)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// The picture, or its refusal when its pixels would pass the decoder's limit; none when the data
// is no picture.
std::optional<ClipboardPinOffer> decoded_image(const Bytes& bytes)
{
    QByteArray data = shared_bytes(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() && std::uint64_t(size.width()) * std::uint64_t(size.height()) * 4 > pin_image_bytes()) {
        ClipboardPinOffer refused;
        refused.kind = ClipboardPinOffer::ImageTooLarge;
        refused.pixels = size;
        refused.bytes = std::uint64_t(size.width()) * std::uint64_t(size.height()) * 4;
        return refused;
    }
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    ClipboardPinOffer picture;
    picture.kind = ClipboardPinOffer::Image;
    picture.image = std::move(image);
    return picture;
}

QStringList local_files(const Bytes& uri_list)
{
    QStringList files;
    const QString text = QString::fromUtf8(shared_bytes(uri_list));
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const QUrl url(trimmed);
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

// Browsers send text/html as UTF-16 with a byte order mark.
QString html_of(const Bytes& bytes)
{
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data() + 2), qsizetype(bytes.size() - 2) / 2);
    return QString::fromUtf8(shared_bytes(bytes));
}

} // namespace

std::uint64_t pin_text_bytes()
{
    return pyclipboard_max_format_bytes();
}

std::uint64_t pin_image_bytes()
{
    return std::uint64_t(std::max(QImageReader::allocationLimit(), 1)) << 20;
}

ClipboardPinRead::ClipboardPinRead(const std::shared_ptr<platform::Clipboard>& clipboard, ClipboardPinKinds kinds,
                                   QObject* parent)
    : QObject(parent), progress_(std::make_unique<platform::ClipboardReadProgress>())
{
    if (clipboard)
        watch_ = clipboard->watch();
    thread_ = std::thread([this, kinds] { run(kinds); });
}

ClipboardPinRead::~ClipboardPinRead()
{
    cancel();
    if (thread_.joinable())
        thread_.join();
}

void ClipboardPinRead::cancel()
{
    cancelled_ = true;
    if (watch_)
        watch_->stop();
}

std::uint64_t ClipboardPinRead::received() const
{
    return progress_->received;
}

std::uint64_t ClipboardPinRead::announced() const
{
    return progress_->announced;
}

std::vector<std::string> ClipboardPinRead::offered_targets(platform::ClipboardWatch& watch)
{
    // Asking again is safe for the names alone: an owner answers each ask with one property, so
    // the asks it answers late leave nothing waiting for the reader.
    const Deadline give_up = Deadline::clock::now() + kBusyOwnerWait;
    while (true) {
        const Deadline asked = Deadline::clock::now();
        std::vector<std::string> targets = watch.targets(asked + kTargetsWait);
        if (!targets.empty() || cancelled_ || Deadline::clock::now() - asked < kSilentOwner ||
            Deadline::clock::now() > give_up)
            return targets;
    }
}

void ClipboardPinRead::run(ClipboardPinKinds kinds)
{
    ClipboardPinOffer offer;
    platform::ClipboardWatch* watch = watch_ && watch_->ok() ? watch_.get() : nullptr;
    const std::vector<std::string> targets = watch ? offered_targets(*watch) : std::vector<std::string>();
    // One target's bytes; a refusal leaves its size in progress_.
    const auto read = [&](const std::string& target, std::size_t limit) {
        progress_->announced = 0;
        progress_->received = 0;
        return watch->read_counted(target, limit, Deadline::clock::now() + kDataWait, *progress_);
    };
    const auto refused_bytes = [&] { return std::max<std::uint64_t>(progress_->announced, progress_->received); };

    if (kinds.images) {
        for (const std::string& target : image_targets(targets)) {
            if (cancelled_)
                break;
            const std::optional<Bytes> bytes = read(target, pin_image_bytes());
            if (!bytes) {
                if (refused_bytes() > pin_image_bytes()) {
                    offer.kind = ClipboardPinOffer::ImageTooLarge;
                    offer.bytes = refused_bytes();
                }
                continue;
            }
            if (std::optional<ClipboardPinOffer> picture = decoded_image(*bytes)) {
                offer = std::move(*picture);
                break;
            }
        }
    }
    if (offer.kind == ClipboardPinOffer::Nothing && (kinds.images || kinds.files) && !cancelled_ &&
        offered(targets, "text/uri-list")) {
        if (const std::optional<Bytes> list = read("text/uri-list", kFileListBytes)) {
            offer.files = local_files(*list);
            if (!offer.files.isEmpty())
                offer.kind = ClipboardPinOffer::Files;
        }
    }
    if (offer.kind == ClipboardPinOffer::Nothing && kinds.texts) {
        for (const std::string& target : targets) {
            if (cancelled_ || !pyclipboard_is_text_target(target.c_str()))
                continue;
            const std::optional<Bytes> bytes = read(target, pin_text_bytes());
            if (!bytes && refused_bytes() > pin_text_bytes()) {
                offer.kind = ClipboardPinOffer::TextTooLarge;
                offer.bytes = refused_bytes();
                break;
            }
            if (!bytes || bytes->empty())
                continue;
            offer.kind = ClipboardPinOffer::Text;
            offer.bytes = bytes->size();
            offer.text = QString::fromUtf8(shared_bytes(*bytes));
            break;
        }
        if (offer.kind == ClipboardPinOffer::Text && !cancelled_ && offered(targets, "text/html")) {
            if (const std::optional<Bytes> html = read("text/html", pin_text_bytes()))
                offer.html = html_of(*html);
        }
    }
    if (cancelled_) {
        offer = ClipboardPinOffer();
        offer.kind = ClipboardPinOffer::Cancelled;
    }
    QMetaObject::invokeMethod(
        this, [this, offer = std::move(offer)] { emit finished(offer); }, Qt::QueuedConnection);
}

} // namespace velqa::clipboard
