// The channel as a Unix stream socket in the per-user runtime folder (0700). Frame: "VQPR", the
// payload length as 32-bit big-endian, the payload; the reply is one byte, 1 or 0, after which
// the receiver closes, or 2, after which the connection stays until the receiver sends the
// outcome of the work the message asked for, framed the same way under "VQPO", and closes;
// meanwhile zero bytes come as a heartbeat. Both sides check the other's uid with SO_PEERCRED.
// Only the holder of a title's lock removes a stale socket. The sockets are the system's own,
// without Qt's network module: a start that only forwards its request then loads none of that
// module's libraries, and a peer that speaks through QLocalSocket or QLocalServer (an older build
// of the program) meets the same path and the same bytes.
#include "platform/base/single_instance.h"

#include "platform/base/user_folders.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace velqa::platform {

namespace {

constexpr char FRAME_MAGIC[4] = {'V', 'Q', 'P', 'R'};
constexpr char OUTCOME_MAGIC[4] = {'V', 'Q', 'P', 'O'};
constexpr char VERDICT_OUTCOME_FOLLOWS = 2;
constexpr int OUTCOME_SEND_TIMEOUT_MS = 1000;
constexpr int HEADER_BYTES = 8;
constexpr int SINGLE_INSTANCE_LOCK_POLL_MS = 10;
constexpr int PEER_TIMEOUT_MS = 5000; // a peer that stalls mid-message is dropped

// Titles become file names through a digest, so any key gives a short, plain socket path.
QString channel_file(const QString& kind, const QString& name, const char* suffix)
{
    const QString dir = runtime_dir();
    if (dir.isEmpty())
        return {};
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QDir(dir).filePath(kind + '.' + QString::fromLatin1(digest) + QLatin1String(suffix));
}

// The longest path a Unix socket's address holds, its terminating NUL aside.
constexpr qsizetype SOCKET_PATH_LIMIT = qsizetype(sizeof(sockaddr_un::sun_path)) - 1;

// This process's handle on a folder, opened once and kept to the end: the sockets named through
// it are closed and removed through it as late as the process's last moment.
int folder_handle(const QString& folder)
{
    static std::mutex lock;
    static QHash<QString, int> handles;
    std::lock_guard hold(lock);
    const auto known = handles.constFind(folder);
    if (known != handles.constEnd())
        return *known;
    const int fd = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        handles.insert(folder, fd);
    return fd;
}

// A socket whose path is too long for an address (a runtime folder deep in a home or a test's
// sandbox) is named through this process's handle on its folder: "/proc/self/fd/<n>/<file>" is
// the same file in every process holding such a handle, and each side opens its own. Without
// one, the path is left as it is, and listening or connecting fails with the system's reason.
QString socket_address(const QString& path)
{
    if (path.isEmpty() || QFile::encodeName(path).size() <= SOCKET_PATH_LIMIT)
        return path;
    const QFileInfo file(path);
    const int fd = folder_handle(file.absolutePath());
    if (fd < 0)
        return path;
    return QStringLiteral("/proc/self/fd/%1/%2").arg(fd).arg(file.fileName());
}

bool peer_uid(qintptr fd, uid_t* uid)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    *uid = cred.uid;
    return true;
}

bool peer_is(qintptr fd, uid_t expected)
{
    uid_t uid = 0;
    return peer_uid(fd, &uid) && uid == expected;
}

QByteArray frame(const QByteArray& payload, const char* magic = FRAME_MAGIC)
{
    QByteArray bytes(magic, 4);
    char length[4];
    qToBigEndian(quint32(payload.size()), length);
    bytes.append(length, 4);
    bytes.append(payload);
    return bytes;
}

} // namespace

InstanceMutex::InstanceMutex(QString name) : name_(std::move(name)) {}

InstanceMutex::~InstanceMutex()
{
    unlock();
    if (fd_ >= 0)
        ::close(fd_);
}

bool InstanceMutex::prepare(QString* error)
{
    if (fd_ >= 0)
        return true;
    QString folder_error;
    if (runtime_dir(&folder_error).isEmpty()) {
        if (error)
            *error = folder_error;
        return false;
    }
    const QString path = channel_file("lock", name_, ".lock");
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ >= 0)
        return true;
    if (error)
        *error = QStringLiteral("cannot open the lock %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

bool InstanceMutex::try_lock(int timeout_ms)
{
    if (owned_)
        return true;
    if (!prepare())
        return false;
    QDeadlineTimer deadline(std::max(timeout_ms, 0));
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            owned_ = true;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(std::min<qint64>(SINGLE_INSTANCE_LOCK_POLL_MS, std::max<qint64>(deadline.remainingTime(), 1)));
    }
}

void InstanceMutex::unlock()
{
    if (!owned_)
        return;
    ::flock(fd_, LOCK_UN);
    owned_ = false;
}

// What all peers of one endpoint hold; each peer's share goes back when its socket is gone.
struct PeerBudget {
    int peers = 0;
    qsizetype buffered = 0;
};

// One peer's unfinished message, counted in the budget for as long as it lives.
class PeerMessage {
  public:
    explicit PeerMessage(std::shared_ptr<PeerBudget> budget) : budget_(std::move(budget)) { ++budget_->peers; }
    ~PeerMessage()
    {
        release();
        --budget_->peers;
    }
    PeerMessage(const PeerMessage&) = delete;
    PeerMessage& operator=(const PeerMessage&) = delete;

    // False when the bytes would pass the endpoint's budget.
    bool append(const char* bytes, qsizetype size)
    {
        if (budget_->buffered + size > MAX_INSTANCE_BUFFERED_BYTES)
            return false;
        bytes_.append(bytes, size);
        budget_->buffered += size;
        return true;
    }
    const QByteArray& bytes() const { return bytes_; }
    void release()
    {
        budget_->buffered -= bytes_.size();
        bytes_ = QByteArray(); // gives the memory back, not only the length
    }

  private:
    std::shared_ptr<PeerBudget> budget_;
    QByteArray bytes_;
};

// One connected peer, served on the endpoint's thread: its socket, the message it is sending
// and the time it has left to finish it. Once answered or dropped its socket is closed and its
// share of the budget given back at once; the object itself goes on the next turn of the loop,
// as its notifier or timer may be the one calling.
class InstancePeer {
  public:
    InstancePeer(int fd, std::shared_ptr<PeerBudget> budget)
        : fd(fd), message(std::in_place, std::move(budget)), readable(fd, QSocketNotifier::Read)
    {
        stall.setSingleShot(true);
    }
    ~InstancePeer() { retire(); }
    InstancePeer(const InstancePeer&) = delete;
    InstancePeer& operator=(const InstancePeer&) = delete;

    void retire()
    {
        if (fd < 0)
            return;
        readable.setEnabled(false);
        stall.stop();
        ::close(fd);
        fd = -1;
        message.reset();
    }

    int fd;
    std::optional<PeerMessage> message;
    QSocketNotifier readable;
    QTimer stall;
};

namespace {

// The kernel keeps what a peer sends beyond this until it is read.
constexpr qsizetype READ_CHUNK_BYTES = 64 * 1024;
// Connections the system holds for the endpoint before it accepts them.
constexpr int LISTEN_BACKLOG = 50;
// How long a sender waits before it tries again when the endpoint's backlog is full.
constexpr int CONNECT_RETRY_MS = 5;

void answer(int fd, char verdict)
{
    [[maybe_unused]] const ssize_t sent = ::send(fd, &verdict, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
}

QString system_error(const QString& what, int error)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(error)));
}

// The address of path, or false when it does not fit.
bool socket_address_of(const QByteArray& path, sockaddr_un* address)
{
    if (path.isEmpty() || path.size() > SOCKET_PATH_LIMIT)
        return false;
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, path.constData(), size_t(path.size()));
    return true;
}

// -1 (poll's "no limit") for a deadline that never comes.
int wait_left_ms(const QDeadlineTimer& deadline)
{
    if (deadline.isForever())
        return -1;
    return int(std::clamp<qint64>(deadline.remainingTime(), 0, INT_MAX));
}

// Until fd is ready for events (or has failed, which the next call reports) or the deadline.
bool wait_for(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd watched{fd, events, 0};
        const int ready = ::poll(&watched, 1, wait_left_ms(deadline));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

enum class Connection { made, nobody, failed };

Connection connection_error(int error)
{
    return error == ENOENT || error == ECONNREFUSED ? Connection::nobody : Connection::failed;
}

Connection connect_within(int fd, const sockaddr_un& address, const QDeadlineTimer& deadline)
{
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return Connection::made;
        switch (errno) {
        case EINTR:
            continue;
        case EAGAIN: // the endpoint's backlog is full: it makes room as it accepts
            if (deadline.hasExpired())
                return Connection::failed;
            ::poll(nullptr, 0, std::min(CONNECT_RETRY_MS, std::max(wait_left_ms(deadline), 1)));
            continue;
        case EINPROGRESS: {
            if (!wait_for(fd, POLLOUT, deadline))
                return Connection::failed;
            int error = 0;
            socklen_t len = sizeof error;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
                return Connection::failed;
            return error == 0 ? Connection::made : connection_error(error);
        }
        default:
            return connection_error(errno);
        }
    }
}

bool send_whole(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (errno == EAGAIN) {
            if (!wait_for(fd, POLLOUT, deadline))
                return false;
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// Exactly size bytes into into; false when the peer closed or the deadline came first.
bool read_exact(int fd, char* into, qsizetype size, const QDeadlineTimer& deadline)
{
    qsizetype read = 0;
    while (read < size) {
        const ssize_t n = ::recv(fd, into + read, size_t(size - read), 0);
        if (n > 0) {
            read += n;
        } else if (n == 0) {
            return false;
        } else if (errno == EAGAIN) {
            if (!wait_for(fd, POLLIN, deadline))
                return false;
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// The receiver's one-byte verdict; empty when it closed or the deadline came first.
std::optional<char> read_verdict(int fd, const QDeadlineTimer& deadline)
{
    char verdict = 0;
    if (!read_exact(fd, &verdict, 1, deadline))
        return std::nullopt;
    return verdict;
}

// The outcome a receiver that kept the connection sends when its work is done, waited for as
// long as its heartbeat (zero bytes before the frame) goes on; empty when it closed first, fell
// silent or sent something else.
std::optional<QByteArray> read_outcome(int fd)
{
    char header[HEADER_BYTES];
    do {
        if (!read_exact(fd, header, 1, QDeadlineTimer(INSTANCE_OUTCOME_SILENCE_MS)))
            return std::nullopt;
    } while (header[0] == 0);
    const QDeadlineTimer deadline(INSTANCE_OUTCOME_SILENCE_MS);
    if (!read_exact(fd, header + 1, HEADER_BYTES - 1, deadline) ||
        !std::equal(OUTCOME_MAGIC, OUTCOME_MAGIC + 4, header))
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(header + 4);
    if (length > quint32(MAX_INSTANCE_OUTCOME_BYTES))
        return std::nullopt;
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    if (!read_exact(fd, bytes.data(), bytes.size(), deadline))
        return std::nullopt;
    return bytes;
}

// One message over the socket fd, from the connection to the verdict.
SendStatus exchange(int fd, const sockaddr_un& address, const QByteArray& payload, const QDeadlineTimer& deadline,
                    std::optional<QByteArray>* outcome)
{
    switch (connect_within(fd, address, deadline)) {
    case Connection::made:
        break;
    case Connection::nobody:
        return SendStatus::no_endpoint;
    case Connection::failed:
        return SendStatus::failed;
    }
    // The runtime folder is ours alone, but a receiver of another user is never trusted.
    if (!peer_is(fd, ::getuid()))
        return SendStatus::failed;
    if (!send_whole(fd, frame(payload), deadline))
        return SendStatus::failed;
    const std::optional<char> verdict = read_verdict(fd, deadline);
    if (!verdict)
        return SendStatus::failed;
    if (*verdict == VERDICT_OUTCOME_FOLLOWS) {
        if (outcome)
            *outcome = read_outcome(fd);
        return SendStatus::answered;
    }
    return *verdict == 1 ? SendStatus::accepted : SendStatus::refused;
}

} // namespace

// The connection of a peer kept for its outcome, shared by the outcome (any thread) and the
// endpoint (its heartbeat, the verdict); every field under lock.
struct OutcomeLink {
    std::mutex lock;
    int fd = -1;
    bool verdict_sent = false;       // the peer has its "outcome follows" reply
    bool abandoned = false;          // the outcome went before the verdict, without being sent
    std::optional<QByteArray> early; // an outcome sent before the verdict
};

namespace {

void close_link(OutcomeLink& link)
{
    if (link.fd >= 0)
        ::close(link.fd);
    link.fd = -1;
}

// The framed outcome, within its bound, and the connection's end.
void deliver(OutcomeLink& link, const QByteArray& outcome)
{
    if (link.fd >= 0 && outcome.size() <= MAX_INSTANCE_OUTCOME_BYTES)
        send_whole(link.fd, frame(outcome, OUTCOME_MAGIC), QDeadlineTimer(OUTCOME_SEND_TIMEOUT_MS));
    close_link(link);
}

} // namespace

struct InstanceEndpoint::State {
    std::unique_ptr<InstanceMutex> title_lock;
    QByteArray path; // the socket file, removed when the endpoint closes
    int listener = -1;
    std::unique_ptr<QSocketNotifier> listening;
    std::vector<std::unique_ptr<InstancePeer>> peers;
    uid_t allowed_uid = ::getuid();
    std::shared_ptr<PeerBudget> budget = std::make_shared<PeerBudget>();
    QByteArray chunk;                                // one read's bytes, reused
    InstancePeer* serving = nullptr;                 // the peer whose message on_message reads
    std::shared_ptr<OutcomeLink> kept;               // on_message kept it for an outcome
    std::vector<std::weak_ptr<OutcomeLink>> waiting; // kept peers past their verdict
    QTimer heartbeat;
};

InstanceEndpoint::InstanceEndpoint(QObject* parent) : QObject(parent), state_(std::make_unique<State>())
{
    connect(&state_->heartbeat, &QTimer::timeout, this, [this] { beat(); });
}

InstanceEndpoint::~InstanceEndpoint()
{
    close();
}

void InstanceEndpoint::set_allowed_uid(unsigned uid)
{
    state_->allowed_uid = uid_t(uid);
}

int InstanceEndpoint::peer_count() const
{
    return state_->budget->peers;
}

qsizetype InstanceEndpoint::buffered_bytes() const
{
    return state_->budget->buffered;
}

bool InstanceEndpoint::is_open() const
{
    return state_->listener >= 0;
}

bool InstanceEndpoint::open(const QString& title, QString* error)
{
    close();
    auto title_lock = std::make_unique<InstanceMutex>("endpoint:" + title);
    if (!title_lock->try_lock(0)) {
        if (error)
            *error = QStringLiteral("another process serves this title");
        return false;
    }
    const QString path = instance_endpoint_path(title);
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("no private runtime folder");
        return false;
    }
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address;
    if (!socket_address_of(encoded, &address)) {
        if (error)
            *error = QStringLiteral("the socket path %1 is too long").arg(path);
        return false;
    }
    // We hold the title's lock, so a socket file left here belongs to a process that is gone.
    ::unlink(encoded.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error)
            *error = system_error(QStringLiteral("cannot make a socket"), errno);
        return false;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(encoded.constData(), S_IRWXU) != 0 || ::listen(fd, LISTEN_BACKLOG) != 0) {
        const int failure = errno;
        ::close(fd);
        if (error)
            *error = system_error(QStringLiteral("cannot listen on %1").arg(path), failure);
        return false;
    }
    state_->title_lock = std::move(title_lock);
    state_->path = encoded;
    state_->listener = fd;
    state_->listening = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(state_->listening.get(), &QSocketNotifier::activated, this, [this] { accept_peers(); });
    return true;
}

void InstanceEndpoint::accept_peers()
{
    for (;;) {
        const int fd = ::accept4(state_->listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0)
            serve(fd);
        else if (errno != EINTR && errno != ECONNABORTED)
            return;
    }
}

void InstanceEndpoint::serve(int fd)
{
    if (!peer_is(fd, state_->allowed_uid) || state_->budget->peers >= MAX_INSTANCE_PEERS) {
        answer(fd, 0);
        ::close(fd);
        return;
    }
    InstancePeer& peer = *state_->peers.emplace_back(std::make_unique<InstancePeer>(fd, state_->budget));
    // A peer that stalls mid-message is dropped without a reply.
    connect(&peer.stall, &QTimer::timeout, this, [this, &peer] { finish(peer, std::nullopt); });
    connect(&peer.readable, &QSocketNotifier::activated, this, [this, &peer] { read_from(peer); });
    peer.stall.start(PEER_TIMEOUT_MS);
    read_from(peer);
}

void InstanceEndpoint::read_from(InstancePeer& peer)
{
    QByteArray& chunk = state_->chunk;
    while (peer.fd >= 0) {
        PeerMessage& message = *peer.message;
        const QByteArray& buffer = message.bytes();
        qsizetype total = HEADER_BYTES;
        if (buffer.size() >= HEADER_BYTES) {
            const quint32 length = qFromBigEndian<quint32>(buffer.constData() + 4);
            if (!std::equal(FRAME_MAGIC, FRAME_MAGIC + 4, buffer.constData()) ||
                length > quint32(MAX_INSTANCE_MESSAGE_BYTES))
                return finish(peer, 0);
            total = HEADER_BYTES + qsizetype(length);
            if (buffer.size() == total) {
                state_->serving = &peer;
                const bool accepted = on_message && on_message(buffer.mid(HEADER_BYTES));
                state_->serving = nullptr;
                const std::shared_ptr<OutcomeLink> kept = std::move(state_->kept);
                if (!kept)
                    return finish(peer, accepted ? 1 : 0);
                // A kept peer's connection lives on in its outcome's own handle, which writes
                // nothing before the verdict has gone.
                const std::lock_guard hold(kept->lock);
                const bool answered = accepted && peer.fd >= 0;
                finish(peer, accepted ? VERDICT_OUTCOME_FOLLOWS : 0);
                kept->verdict_sent = true;
                if (answered && kept->early)
                    deliver(*kept, *kept->early);
                else if (!answered || kept->abandoned)
                    close_link(*kept);
                else
                    wait_with(kept);
                return;
            }
        }
        chunk.resize(READ_CHUNK_BYTES);
        const ssize_t n = ::recv(peer.fd, chunk.data(), size_t(std::min(total - buffer.size(), READ_CHUNK_BYTES)), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return;
        if (n <= 0)
            return finish(peer, std::nullopt); // the peer left before its message was whole
        if (!message.append(chunk.constData(), n))
            return finish(peer, 0); // the endpoint holds all it may for now
    }
}

void InstanceEndpoint::finish(InstancePeer& peer, std::optional<char> verdict)
{
    if (peer.fd < 0)
        return; // the endpoint closed while the message was handled
    if (verdict)
        answer(peer.fd, *verdict);
    peer.retire();
    QTimer::singleShot(0, this, [this] {
        std::erase_if(state_->peers, [](const std::unique_ptr<InstancePeer>& gone) { return gone->fd < 0; });
    });
}

void InstanceEndpoint::close()
{
    for (const std::unique_ptr<InstancePeer>& peer : state_->peers)
        finish(*peer, std::nullopt);
    if (state_->listener >= 0) {
        // The file goes first: a sender then finds nobody rather than a socket nobody accepts on.
        ::unlink(state_->path.constData());
        state_->listening.reset();
        ::close(state_->listener);
        state_->listener = -1;
        state_->path.clear();
    }
    state_->title_lock.reset();
}

std::unique_ptr<InstanceOutcome> InstanceEndpoint::keep_peer_for_outcome()
{
    InstancePeer* peer = state_->serving;
    std::erase_if(state_->waiting, [](const std::weak_ptr<OutcomeLink>& link) { return link.expired(); });
    if (!peer || peer->fd < 0 || state_->kept ||
        qsizetype(state_->waiting.size()) >= qsizetype(MAX_INSTANCE_AWAITING_PEERS))
        return nullptr;
    // The outcome gets a handle of its own: the peer's goes with the peer as ever.
    const int fd = ::fcntl(peer->fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    state_->kept = std::make_shared<OutcomeLink>();
    state_->kept->fd = fd;
    return std::make_unique<InstanceOutcome>(state_->kept);
}

void InstanceEndpoint::wait_with(const std::shared_ptr<OutcomeLink>& link)
{
    state_->waiting.push_back(link);
    if (!state_->heartbeat.isActive())
        state_->heartbeat.start(INSTANCE_OUTCOME_HEARTBEAT_MS);
}

// One zero byte to every peer still waiting: it goes on waiting, however long the work takes.
void InstanceEndpoint::beat()
{
    static constexpr char ALIVE = 0;
    std::erase_if(state_->waiting, [](const std::weak_ptr<OutcomeLink>& weak) {
        const std::shared_ptr<OutcomeLink> link = weak.lock();
        if (!link)
            return true;
        const std::lock_guard hold(link->lock);
        if (link->fd < 0)
            return true;
        [[maybe_unused]] const ssize_t sent = ::send(link->fd, &ALIVE, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        return false;
    });
    if (state_->waiting.empty())
        state_->heartbeat.stop();
}

InstanceOutcome::InstanceOutcome(std::shared_ptr<OutcomeLink> link) : link_(std::move(link)) {}

InstanceOutcome::~InstanceOutcome()
{
    const std::lock_guard hold(link_->lock);
    if (link_->verdict_sent)
        close_link(*link_);
    else
        link_->abandoned = true;
}

void InstanceOutcome::send(const QByteArray& outcome)
{
    const std::lock_guard hold(link_->lock);
    if (!link_->verdict_sent)
        link_->early = outcome;
    else
        deliver(*link_, outcome);
}

QString instance_endpoint_path(const QString& title)
{
    return socket_address(channel_file("inbox", title, ".sock"));
}

SendStatus send_instance_message(const QString& title, const QByteArray& payload, int timeout_ms,
                                 std::optional<QByteArray>* outcome)
{
    if (payload.size() > MAX_INSTANCE_MESSAGE_BYTES)
        return SendStatus::failed;
    const QString path = instance_endpoint_path(title);
    if (path.isEmpty())
        return SendStatus::no_endpoint;
    sockaddr_un address;
    if (!socket_address_of(QFile::encodeName(path), &address))
        return SendStatus::failed;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return SendStatus::failed;
    const SendStatus status = exchange(fd, address, payload, QDeadlineTimer(std::max(timeout_ms, 0)), outcome);
    ::close(fd);
    return status;
}

} // namespace velqa::platform
