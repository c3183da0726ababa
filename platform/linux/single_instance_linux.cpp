// The channel as a Unix socket in the per-user runtime folder (0700). Frame: "VQPR", the payload
// length as 32-bit big-endian, the payload; the reply is one byte, 1 or 0. Both sides check the
// other's uid with SO_PEERCRED. Only the holder of a title's lock removes a stale socket.
#include "platform/base/single_instance.h"

#include "platform/base/user_folders.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace velqa::platform {

namespace {

constexpr char FRAME_MAGIC[4] = {'V', 'Q', 'P', 'R'};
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

QByteArray frame(const QByteArray& payload)
{
    QByteArray bytes(FRAME_MAGIC, 4);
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
    bool append(const QByteArray& bytes)
    {
        if (budget_->buffered + bytes.size() > MAX_INSTANCE_BUFFERED_BYTES)
            return false;
        bytes_.append(bytes);
        budget_->buffered += bytes.size();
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

namespace {

// Qt's own buffer per socket stays small: the rest waits in the kernel until it is read.
constexpr qint64 SOCKET_READ_BUFFER = 64 * 1024;

void answer(QLocalSocket* socket, bool accepted)
{
    socket->write(QByteArray(1, accepted ? '\1' : '\0'));
    socket->disconnectFromServer();
}

} // namespace

struct InstanceEndpoint::State {
    std::unique_ptr<InstanceMutex> title_lock;
    std::unique_ptr<QLocalServer> server;
    uid_t allowed_uid = ::getuid();
    std::shared_ptr<PeerBudget> budget = std::make_shared<PeerBudget>();
};

InstanceEndpoint::InstanceEndpoint(QObject* parent) : QObject(parent), state_(std::make_unique<State>()) {}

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
    return state_->server != nullptr;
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
    // We hold the title's lock, so a socket file left here belongs to a process that is gone.
    QLocalServer::removeServer(path);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        if (error)
            *error = server->errorString();
        return false;
    }
    connect(server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = state_->server->nextPendingConnection())
            serve(socket);
    });
    state_->title_lock = std::move(title_lock);
    state_->server = std::move(server);
    return true;
}

void InstanceEndpoint::serve(QLocalSocket* socket)
{
    socket->setParent(this);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peer_is(socket->socketDescriptor(), state_->allowed_uid) || state_->budget->peers >= MAX_INSTANCE_PEERS) {
        answer(socket, false);
        return;
    }
    socket->setReadBufferSize(SOCKET_READ_BUFFER);
    auto message = std::make_shared<PeerMessage>(state_->budget);
    auto* stall = new QTimer(socket);
    stall->setSingleShot(true);
    connect(stall, &QTimer::timeout, socket, [socket] { socket->abort(); });
    stall->start(PEER_TIMEOUT_MS);
    // The message, and its share of the budget, goes with the socket however the peer leaves.
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket, message, stall] {
        if (!stall->isActive()) {
            socket->readAll(); // answered already; the peer has nothing more to say
            return;
        }
        for (;;) {
            const QByteArray& buffer = message->bytes();
            qsizetype total = HEADER_BYTES;
            if (buffer.size() >= HEADER_BYTES) {
                const quint32 length = qFromBigEndian<quint32>(buffer.constData() + 4);
                if (!std::equal(FRAME_MAGIC, FRAME_MAGIC + 4, buffer.constData()) ||
                    length > quint32(MAX_INSTANCE_MESSAGE_BYTES))
                    return finish(socket, stall, *message, false);
                total = HEADER_BYTES + qsizetype(length);
                if (buffer.size() == total) {
                    const bool accepted = on_message && on_message(buffer.mid(HEADER_BYTES));
                    return finish(socket, stall, *message, accepted);
                }
            }
            const qint64 available = socket->bytesAvailable();
            if (available <= 0)
                return;
            if (!message->append(socket->read(std::min<qint64>(total - buffer.size(), available))))
                return finish(socket, stall, *message, false); // the endpoint holds all it may for now
        }
    });
}

void InstanceEndpoint::finish(QLocalSocket* socket, QTimer* stall, PeerMessage& message, bool accepted)
{
    stall->stop();
    message.release();
    answer(socket, accepted);
}

void InstanceEndpoint::close()
{
    if (state_->server) {
        state_->server->close(); // removes the socket file
        state_->server.reset();
    }
    state_->title_lock.reset();
}

QString instance_endpoint_path(const QString& title)
{
    return socket_address(channel_file("inbox", title, ".sock"));
}

SendStatus send_instance_message(const QString& title, const QByteArray& payload, int timeout_ms)
{
    if (payload.size() > MAX_INSTANCE_MESSAGE_BYTES)
        return SendStatus::failed;
    const QString path = instance_endpoint_path(title);
    if (path.isEmpty())
        return SendStatus::no_endpoint;
    QDeadlineTimer deadline(std::max(timeout_ms, 0));
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        const auto error = socket.error();
        const bool nobody = error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError;
        return nobody ? SendStatus::no_endpoint : SendStatus::failed;
    }
    // The runtime folder is ours alone, but a receiver of another user is never trusted.
    if (!peer_is(socket.socketDescriptor(), ::getuid()))
        return SendStatus::failed;
    socket.write(frame(payload));
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(std::max<qint64>(deadline.remainingTime(), 1))))
            return SendStatus::failed;
    }
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1))))
            return SendStatus::failed;
    }
    char reply = 0;
    socket.read(&reply, 1);
    return reply == 1 ? SendStatus::accepted : SendStatus::refused;
}

} // namespace velqa::platform
