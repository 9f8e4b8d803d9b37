/*
 * Turns the bytes of one socket into a single parsed request, then writes either a whole answer or
 * an open-ended multipart stream. Input collects in m_in until the head is complete, parseHead
 * fixes the body length, and requested hands the result to the owner, who calls reply or
 * startStream. m_answered marks the point after which further input is discarded. Whichever way
 * the connection ends, closed is emitted once.
 */
#include "SimCamConnection.h"

#include <QTcpSocket>

namespace {
QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}
} // namespace

SimCamConnection::SimCamConnection(QTcpSocket *socket, QObject *parent) : QObject(parent), m_socket(socket)
{
    socket->setParent(this);
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        if (!m_answered)
            drop();
    });
    // Covers the reading of the request only: it is stopped once the body is complete, so a slow
    // answer does not run into it.
    m_timeout.start(requestTimeoutMs);
    connect(socket, &QTcpSocket::readyRead, this, &SimCamConnection::readMore);
    connect(socket, &QTcpSocket::disconnected, this, &SimCamConnection::finish);
    // Bytes may have arrived before readyRead was connected, and would not be announced again.
    // Queued, so the creator can connect to requested first.
    QMetaObject::invokeMethod(this, &SimCamConnection::readMore, Qt::QueuedConnection);
}

void SimCamConnection::readMore()
{
    if (m_answered) {
        m_socket->readAll(); // a stream client has nothing more to say
        return;
    }
    // Caps the buffer at 16384 + 4096 + 1 = 20481 bytes, whatever the client sends.
    m_in += m_socket->read(maxHead + maxBody + 1 - m_in.size());
    // -1 means the head has not been parsed; from then on the length is 0 or more and m_in holds
    // only what follows the head.
    if (m_bodyLength < 0) {
        const int headEnd = m_in.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (m_in.size() > maxHead)
                reply(413, "request head too large\n");
            return;
        }
        // The limit includes the blank line's 4 bytes: a head ending at 16380 just fits, one at
        // 16381 is refused.
        if (headEnd + 4 > maxHead) {
            reply(413, "request head too large\n");
            return;
        }
        parseHead(headEnd);
        // parseHead reports an error by answering it, so this flag is its return value.
        if (m_answered)
            return;
    }
    if (m_in.size() >= m_bodyLength) {
        m_timeout.stop();
        emit requested(this, m_method, m_path, m_in.left(m_bodyLength));
    }
}

void SimCamConnection::parseHead(int headEnd)
{
    const QList<QByteArray> lines = m_in.left(headEnd).split('\n');
    const QList<QByteArray> start = lines.first().trimmed().split(' ');
    // split keeps empty pieces, so a doubled space gives more than three parts and is refused.
    if (start.size() != 3 || !start[2].startsWith("HTTP/1.") || !start[1].startsWith('/')) {
        reply(400, "malformed request line\n");
        return;
    }
    m_method = start[0];
    m_path = start[1];
    m_bodyLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        // Refuses a line without a colon and one with nothing before it.
        if (colon <= 0) {
            reply(400, "malformed header\n");
            return;
        }
        if (line.left(colon).trimmed().toLower() == "content-length") {
            const QByteArray value = line.mid(colon + 1).trimmed();
            // 18 digits fit a qint64, so toLongLong cannot overflow; the test for digits also
            // refuses signs.
            bool ok = !value.isEmpty() && value.size() <= 18;
            for (char c : value)
                ok = ok && c >= '0' && c <= '9';
            if (!ok) {
                reply(400, "bad Content-Length\n");
                return;
            }
            m_bodyLength = value.toLongLong();
            if (m_bodyLength > maxBody) {
                reply(413, "body too large\n");
                return;
            }
        }
    }
    m_in.remove(0, headEnd + 4);
}

void SimCamConnection::reply(int status, const QByteArray &body, const QByteArray &contentType)
{
    if (m_answered)
        return;
    m_answered = true;
    m_timeout.stop();
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    answer += "Content-Type: " + contentType + "\r\nContent-Length: " + QByteArray::number(body.size()) +
              "\r\nConnection: close\r\n\r\n" + body;
    m_socket->write(answer);
    m_socket->flush();
    m_socket->disconnectFromHost(); // after the answer is written
}

void SimCamConnection::startStream(const QByteArray &boundary)
{
    // Both flags are needed: the first makes readMore discard input and reply do nothing, the
    // second keeps closing() false.
    m_answered = true;
    m_streaming = true;
    m_timeout.stop();
    m_socket->write("HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=" + boundary +
                    "\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n");
}

bool SimCamConnection::readyForPart() const
{
    // Tested before a part is queued, so the queue may pass the limit by one part. Exactly 1048576
    // waiting bytes still count as ready.
    return m_streaming && m_socket->bytesToWrite() <= maxBacklog;
}

// Does not test the backlog itself; ask readyForPart first. head must already hold the boundary
// and the blank line, as only the closing line break is added here.
void SimCamConnection::sendPart(const QByteArray &head, const QByteArray &body)
{
    m_socket->write(head + body + "\r\n");
    // As much as the socket takes now: the loop otherwise writes one piece per turn
    // between frames, and slow encodes would starve the client.
    m_socket->flush();
}

void SimCamConnection::drop()
{
    m_answered = true;
    m_socket->abort();
    finish();
}

void SimCamConnection::finish()
{
    // abort can emit disconnected, which runs finish before drop calls it again.
    if (m_finished)
        return;
    m_finished = true;
    emit closed(this);
}
