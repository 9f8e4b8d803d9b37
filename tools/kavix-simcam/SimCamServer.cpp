/*
 * Plays a network camera over HTTP on the loopback address, with faults on request. Connections
 * pass their requests to handle, which starts a stream, reports the state or hands a command on to
 * be checked, logged and answered. Separately, a timer drives sendFrame, which builds one part and
 * gives the same bytes to the streams ready for it. Both sides share the current row, the
 * connection set and the counters without locks, so everything must run on one thread. No frame
 * goes out until listen has succeeded, because that starts the timer.
 */
#include "SimCamServer.h"

#include "SimCamConnection.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QStringDecoder>
#include <QTcpSocket>

namespace {
QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// 1..32 bytes of valid UTF-8 without control characters, as an access point takes a network name.
bool validName(const QByteArray &bytes, QString &text)
{
    // The limit counts bytes, not characters: ten 3-byte characters fit, eleven make 33 bytes and
    // are refused.
    if (bytes.isEmpty() || bytes.size() > 32)
        return false;
    // Stateless makes a character cut off at the end an error; otherwise the decoder would hold it
    // back for a next chunk.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

// WPA2 passphrase: 8..63 printable ASCII characters.
bool validPassword(const QByteArray &bytes)
{
    if (bytes.size() < 8 || bytes.size() > 63)
        return false;
    // Bytes from 0x80 up fail whether char is signed or not: they are either negative, so below
    // 0x20, or above 0x7e.
    for (const char c : bytes)
        if (c < 0x20 || c > 0x7e)
            return false;
    return true;
}

std::optional<SimCamRow> parseFpsRes(const QByteArray &body)
{
    // The frame rate comes first: "30 1280 720" becomes width 1280, height 720, fps 30. A trailing
    // newline is trimmed, but a double space inside makes an empty fourth field and is refused.
    const QList<QByteArray> fields = body.trimmed().split(' ');
    if (fields.size() != 3)
        return std::nullopt;
    int values[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        values[i] = fields[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    return SimCamRow{values[1], values[2], values[0]};
}
} // namespace

// The socket server and the timer are children of this object, so they follow it when it is moved
// to another thread. An empty table gives a row of zeros here.
SimCamServer::SimCamServer(const SimCamOptions &options)
    : m_options(options), m_server(this), m_frameTimer(this), m_picture(options.format, options.imagesDir),
      m_row(options.rows.value(0))
{
    m_server.setMaxPendingConnections(maxConnections);
    connect(&m_server, &QTcpServer::newConnection, this, &SimCamServer::accept);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_frameTimer, &QTimer::timeout, this, &SimCamServer::sendFrame);
    m_clock.start();
}

bool SimCamServer::listen(QString &error)
{
    // Loopback only: the simulated camera is never reachable from outside the machine.
    if (!m_server.listen(QHostAddress::LocalHost, m_options.port)) {
        error = m_server.errorString();
        return false;
    }
    // With port 0 the system picks one; it is kept so that a reboot comes back on the same port.
    m_port = m_server.serverPort();
    applyRow(m_row);
    return true;
}

void SimCamServer::shutdown()
{
    m_frameTimer.stop();
    m_server.close();
    // Loops over a copy, because forget removes from m_connections and may run while connections
    // are being dropped.
    const auto connections = m_connections;
    for (SimCamConnection *connection : connections)
        connection->drop();
}

void SimCamServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Surplus clients are taken and reset at once instead of being left waiting in the queue.
        if (m_rebooting || m_connections.size() >= maxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *connection = new SimCamConnection(socket, this);
        m_connections.insert(connection);
        connect(connection, &SimCamConnection::requested, this, &SimCamServer::handle);
        connect(connection, &SimCamConnection::closed, this, &SimCamServer::forget);
    }
}

void SimCamServer::forget(SimCamConnection *connection)
{
    // Deletion is deferred because the signal comes from the connection itself, whose code may
    // still be running. A second signal for the same connection finds nothing to remove.
    if (m_connections.remove(connection))
        connection->deleteLater();
}

void SimCamServer::handle(SimCamConnection *connection, const QByteArray &method, const QByteArray &path,
                          const QByteArray &body)
{
    if (method == "GET" && path == "/stream") {
        ++m_streamsTotal;
        connection->startStream(boundary);
    } else if (method == "GET" && path == "/sim/state") {
        connection->reply(200, QJsonDocument(state()).toJson(QJsonDocument::Compact) + '\n', "application/json");
    } else if (method == "POST" && (path == "/sim/frames/stop" || path == "/sim/frames/start")) {
        m_framesOn = path.endsWith("start");
        connection->reply(200, "ok\n");
    } else if ((method == "GET" && path == "/api/resolutions") ||
               (method == "POST" && path.startsWith("/api/"))) {
        ++m_commandsReceived;
        // Path and body are captured by value, since the references end with this call. The
        // connection is the timer's context, so deleting it also cancels the command's effect.
        if (m_options.cmdDelayMs > 0) {
            // A slow camera: the answer comes late, or never when the client has gone.
            QTimer::singleShot(m_options.cmdDelayMs, connection,
                               [this, connection, path, body] { command(connection, path, body); });
        } else {
            command(connection, path, body);
        }
    } else {
        connection->reply(404, "no such resource\n");
    }
}

void SimCamServer::command(SimCamConnection *connection, const QByteArray &path, const QByteArray &body)
{
    if (path == "/api/resolutions") {
        // Comes before the failure check, so a missing table neither uses up a simulated failure
        // nor enters the log.
        if (m_options.noTable) {
            connection->reply(404, "no size table\n");
        } else if (failing(QStringLiteral("table"))) {
            log(QStringLiteral("table"), {}, 500);
            connection->reply(500, "simulated failure\n");
        } else {
            // The row count, then a line of width, height and fps for each row; the fpsres command
            // takes the rate first instead.
            QByteArray text = QByteArray::number(m_options.rows.size()) + '\n';
            for (const SimCamRow &row : m_options.rows)
                text += QByteArray::number(row.width) + ' ' + QByteArray::number(row.height) + ' ' +
                        QByteArray::number(row.fps) + '\n';
            log(QStringLiteral("table"), {}, 200);
            connection->reply(200, text);
        }
        return;
    }
    const auto answer = [&](const QString &name, const QString &argument, int status, const QByteArray &reason) {
        log(name, argument, status);
        connection->reply(status, reason + '\n');
    };
    if (path == "/api/name") {
        QString text;
        const bool valid = validName(body, text);
        const QString argument = valid ? text : QString::fromLatin1(body.toPercentEncoding());
        // The simulated failure is asked before the validity check here and in the commands below,
        // so it hides a 400 and a bad body still uses up one failure.
        if (failing(QStringLiteral("name")))
            return answer(QStringLiteral("name"), argument, 403, "refused (simulated failure)");
        if (!valid)
            return answer(QStringLiteral("name"), argument, 400, "a name is 1 to 32 bytes of UTF-8 without control characters");
        m_name = text;
        return answer(QStringLiteral("name"), argument, 200, "ok");
    }
    if (path == "/api/password") {
        // Only the digest is kept or shown.
        const QString argument = QStringLiteral("sha256:") + QString::fromLatin1(sha256(body));
        if (failing(QStringLiteral("pass")))
            return answer(QStringLiteral("pass"), argument, 403, "refused (simulated failure)");
        if (!validPassword(body))
            return answer(QStringLiteral("pass"), argument, 400, "a password is 8 to 63 printable ASCII characters");
        m_passwordDigest = sha256(body);
        return answer(QStringLiteral("pass"), argument, 200, "ok");
    }
    if (path == "/api/password/clear") {
        if (failing(QStringLiteral("clear")))
            return answer(QStringLiteral("clear"), {}, 403, "refused (simulated failure)");
        // An empty digest is what state reports as an open network.
        m_passwordDigest.clear();
        return answer(QStringLiteral("clear"), {}, 200, "ok");
    }
    if (path == "/api/fpsres") {
        const auto row = parseFpsRes(body);
        const QString argument = QString::fromLatin1(body.left(64).toPercentEncoding(" "));
        if (failing(QStringLiteral("fpsres")))
            return answer(QStringLiteral("fpsres"), argument, 403, "refused (simulated failure)");
        // The whole row must match: a listed size with a frame rate the table does not pair with
        // it is refused.
        if (!row || !m_options.rows.contains(*row))
            return answer(QStringLiteral("fpsres"), argument, 400, "not a row of the size table");
        // The answer goes out before the change: until the delay has passed, state and the stream
        // keep the old row.
        QTimer::singleShot(m_options.applyDelayMs, this, [this, r = *row] { applyRow(r); });
        return answer(QStringLiteral("fpsres"), argument, 200, "ok");
    }
    if (path == "/api/reboot") {
        if (failing(QStringLiteral("reboot")))
            return answer(QStringLiteral("reboot"), {}, 403, "refused (simulated failure)");
        answer(QStringLiteral("reboot"), {}, 200, "ok");
        // After the answer has left: the event loop writes it first.
        QTimer::singleShot(0, this, &SimCamServer::reboot);
        return;
    }
    connection->reply(404, "no such command\n");
}

// Asking uses up a failure, so call it once per command. A count of 2 fails twice: 2 becomes 1,
// then 1 becomes 0 and the entry goes, and the third call returns false. A count of -1 is not
// lowered and fails for good.
bool SimCamServer::failing(const QString &command)
{
    auto it = m_options.fail.find(command);
    if (it == m_options.fail.end())
        return false;
    if (it.value() > 0 && --it.value() == 0)
        m_options.fail.erase(it);
    return true;
}

void SimCamServer::log(const QString &command, const QString &argument, int status)
{
    // The oldest entry makes room for the newest.
    if (m_log.size() >= maxLogEntries)
        m_log.removeFirst();
    m_log.append(QJsonObject{{QStringLiteral("ms"), m_clock.elapsed()},
                             {QStringLiteral("command"), command},
                             {QStringLiteral("argument"), argument},
                             {QStringLiteral("status"), status}});
}

void SimCamServer::applyRow(const SimCamRow &row)
{
    m_row = row;
    // Whole milliseconds: 30 fps gives 33. The bounds avoid a division by zero and keep an
    // interval of at least 1 ms above 1000 fps. Starting a running timer restarts it with the new
    // interval.
    m_frameTimer.start(std::max(1, 1000 / std::max(1, row.fps)));
}

void SimCamServer::reboot()
{
    ++m_reboots;
    m_rebooting = true;
    m_frameTimer.stop();
    // Every connection drops and new ones are refused (nothing listens) until it is back.
    m_server.close();
    const auto connections = m_connections;
    for (SimCamConnection *connection : connections)
        if (!connection->closing()) // the reboot's own answer still goes out
            connection->drop();
    QTimer::singleShot(m_options.rebootMs, this, &SimCamServer::relisten);
}

void SimCamServer::relisten()
{
    // Tries again every 100 ms while the port cannot be bound; m_rebooting stays set until it
    // succeeds.
    if (!m_server.listen(QHostAddress::LocalHost, m_port)) {
        QTimer::singleShot(100, this, &SimCamServer::relisten);
        return;
    }
    m_rebooting = false;
    applyRow(m_row);
}

void SimCamServer::sendFrame()
{
    // Nothing is encoded for clients still taking the last part: the loop stays free to write it.
    QList<SimCamConnection *> streams;
    for (SimCamConnection *connection : std::as_const(m_connections))
        if (connection->readyForPart())
            streams.append(connection);
    if (!m_framesOn || streams.isEmpty())
        return;
    // Numbers start at 1 and advance only when a part is made, not on idle ticks. A stream that
    // was not ready misses that number and sees a gap.
    const qint64 seq = ++m_partSeq;
    QByteArray body;
    // Garbage wins when both faults fall due: with 3 and 5, part 15 is garbage. Its bytes depend
    // only on the number and position, so they can be reproduced.
    if (m_options.garbageEvery > 0 && seq % m_options.garbageEvery == 0) {
        body.resize(garbageBytes);
        for (int i = 0; i < garbageBytes; ++i)
            body[i] = char((seq * 131 + i * 29) & 0xff);
    } else if (m_options.oversizeEvery > 0 && seq % m_options.oversizeEvery == 0) {
        body = QByteArray(oversizeBytes, '\0');
    } else if (!m_options.frameBytes.isEmpty()) {
        // Sent unchanged, yet the header below still names the configured format.
        body = m_options.frameBytes;
    } else {
        body = m_picture.encode(m_row.width, m_row.height, seq);
    }
    const QByteArray head = QByteArray("--") + boundary + "\r\nContent-Type: " + m_picture.contentType() +
                            "\r\nContent-Length: " + QByteArray::number(body.size()) +
                            "\r\nX-Frame-Seq: " + QByteArray::number(seq) + "\r\n\r\n";
    for (SimCamConnection *connection : streams)
        connection->sendPart(head, body);
    // Counts parts, not deliveries: one part sent to three streams adds 1.
    ++m_framesSent;
    if (partSent)
        partSent(seq, body);
}

QJsonObject SimCamServer::state() const
{
    int open = 0;
    for (SimCamConnection *connection : m_connections)
        open += connection->streaming() ? 1 : 0;
    return QJsonObject{
        {QStringLiteral("name"), m_name},
        {QStringLiteral("password_sha256"), QString::fromLatin1(m_passwordDigest)},
        {QStringLiteral("open"), m_passwordDigest.isEmpty()},
        {QStringLiteral("size"), QJsonObject{{QStringLiteral("width"), m_row.width},
                                             {QStringLiteral("height"), m_row.height}}},
        {QStringLiteral("fps"), m_row.fps},
        {QStringLiteral("reboots"), m_reboots},
        {QStringLiteral("rebooting"), m_rebooting},
        {QStringLiteral("stream_connections"),
         QJsonObject{{QStringLiteral("total"), m_streamsTotal}, {QStringLiteral("open"), open}}},
        {QStringLiteral("frames_sent"), m_framesSent},
        {QStringLiteral("commands_received"), m_commandsReceived},
        {QStringLiteral("frames_on"), m_framesOn},
        {QStringLiteral("log"), m_log},
    };
}
