/*
 * Collects the bytes of each loopback connection until a request is whole, builds its answer at
 * once and parks it beside its socket. A test polls asked() and waiting() to learn that a request
 * has come, calls release() to send what is parked, then polls quiet() until the connections have
 * closed. Everything runs from Qt signals on the owner's thread, so there are no locks, and that
 * thread's event loop has to turn while a test waits.
 */
#pragma once
// An OpenAI-style chat service on loopback for the process tests that translate: it keeps every
// request waiting until the test lets the answers go, each translating every text to
// kHeldTranslation.
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

namespace velqa::test {

inline const QString kHeldTranslation = QStringLiteral("Bonjour le monde");

class HeldService : public QObject {
  public:
    HeldService()
    {
        // Port 0 lets the system pick a free port, which port() then reports; it reports 0 if
        // listening failed, so a test can check that first.
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                take(socket);
        });
    }
    quint16 port() const { return server_.serverPort(); }
    // Requests whole, answered or not.
    int asked() const { return asked_; }
    // Requests held whose client still waits on its connection.
    int waiting() const
    {
        int count = 0;
        // A client that gave up leaves its entry in held_ but is no longer counted, so waiting()
        // can fall while asked() stays.
        for (const Held& held : held_)
            count += held.socket && held.socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
        return count;
    }
    // Every held answer sent, each connection closed after it.
    void release()
    {
        for (Held& held : held_) {
            if (held.socket && held.socket->state() == QAbstractSocket::ConnectedState) {
                held.socket->write(held.answer);
                // Closes only after the written bytes have gone out, so the answer is not cut
                // short.
                held.socket->disconnectFromHost();
            }
        }
        // Entries whose client has gone are dropped unanswered; quiet() needs held_ to be empty.
        held_.clear();
    }
    // No answer is still on its way: every connection of a held request has closed.
    bool quiet() const
    {
        // Covers every accepted connection, also one that never sent a whole request. A socket
        // already deleted reads as null and counts as closed.
        for (const QPointer<QTcpSocket>& socket : sockets_)
            if (socket && socket->state() != QAbstractSocket::UnconnectedState)
                return false;
        return held_.empty();
    }

  private:
    struct Held {
        QPointer<QTcpSocket> socket;
        QByteArray answer;
    };

    void take(QTcpSocket* socket)
    {
        sockets_.push_back(socket);
        // Shared with the lambda, which outlives this call, so that a request arriving in pieces
        // adds up over several readyRead signals.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype head_end = buffer->indexOf("\r\n\r\n");
            if (head_end < 0)
                return;
            // Stays 0 for a request without the header, such as a GET. The header's name with its
            // colon is 15 characters, hence mid(15); trimmed() drops the \r that splitting at \n
            // leaves.
            qsizetype length = 0;
            for (const QByteArray& line : buffer->left(head_end).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            // The 4 is the blank line's \r\n\r\n: a head of 120 bytes and a body of 300 are whole
            // at 424.
            if (buffer->size() < head_end + 4 + length)
                return;
            const QByteArray head = buffer->left(head_end);
            const QByteArray body = buffer->mid(head_end + 4, length);
            buffer->remove(0, head_end + 4 + length);
            ++asked_;
            held_.push_back({socket, answer_to(head, body)});
        });
    }

    static QByteArray answer_to(const QByteArray& head, const QByteArray& body)
    {
        QByteArray content;
        if (head.startsWith("GET")) {
            content =
                QJsonDocument(QJsonObject{{"object", "list"}, {"data", QJsonArray{QJsonObject{{"id", "local-model"}}}}})
                    .toJson(QJsonDocument::Compact);
        } else {
            const QJsonArray messages = QJsonDocument::fromJson(body).object().value("messages").toArray();
            const QString system = messages.at(0).toObject().value("content").toString();
            const QString user = messages.at(1).toObject().value("content").toString();
            QJsonObject reply;
            // The system prompt decides the reply's shape. If it asks for a JSON array, the user
            // message is parsed as one and each element gets a translation, so ["a","b"] yields
            // two; otherwise a single translation is returned.
            if (system.contains(QLatin1String("JSON array of"))) {
                QJsonArray out;
                for (qsizetype i = 0; i < QJsonDocument::fromJson(user.toUtf8()).array().size(); ++i)
                    out.append(kHeldTranslation);
                reply = QJsonObject{{"translations", out}};
            } else {
                reply = QJsonObject{{"translation", kHeldTranslation}, {"detected_source_lang", "en"}};
            }
            // The reply is JSON serialized into a string inside the outer JSON, since a chat
            // message's content is text.
            const QJsonObject message{
                {"role", "assistant"},
                {"content", QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact))}};
            content = QJsonDocument(
                          QJsonObject{{"id", "chatcmpl-held"},
                                      {"object", "chat.completion"},
                                      {"model", "local-model"},
                                      {"choices", QJsonArray{QJsonObject{
                                                      {"index", 0}, {"message", message}, {"finish_reason", "stop"}}}}})
                          .toJson(QJsonDocument::Compact);
        }
        return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
               QByteArray::number(content.size()) + "\r\n\r\n" + content;
    }

    QTcpServer server_;
    std::vector<Held> held_;
    std::vector<QPointer<QTcpSocket>> sockets_;
    int asked_ = 0;
};

} // namespace velqa::test
