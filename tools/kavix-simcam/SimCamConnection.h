#pragma once
// One client connection of the simulated camera: reads one request within
// fixed bounds (head 16 KiB, body 4 KiB, 5 s) and answers it, or turns into a
// stream of frames. Lives on the camera's thread.
#include <QByteArray>
#include <QObject>
#include <QTimer>

class QTcpSocket;

class SimCamConnection : public QObject {
    Q_OBJECT
public:
    static constexpr int maxHead = 16 * 1024;
    static constexpr int maxBody = 4 * 1024;
    static constexpr int requestTimeoutMs = 5000;
    // A stream client with this much still queued misses the next frame, as a
    // real camera drops frames for a slow client instead of sending old ones.
    static constexpr qint64 maxBacklog = 1024 * 1024;

    SimCamConnection(QTcpSocket *socket, QObject *parent);

    // Answers and closes.
    void reply(int status, const QByteArray &body, const QByteArray &contentType = "text/plain; charset=utf-8");
    // Sends the multipart head; parts follow with sendPart.
    void startStream(const QByteArray &boundary);
    bool streaming() const { return m_streaming; }
    // Answered and closing once the answer is out.
    bool closing() const { return m_answered && !m_streaming; }
    // A stream whose client has taken what was queued for it.
    bool readyForPart() const;
    void sendPart(const QByteArray &head, const QByteArray &body);
    void drop();

signals:
    void requested(SimCamConnection *connection, const QByteArray &method, const QByteArray &path,
                   const QByteArray &body);
    void closed(SimCamConnection *connection);

private:
    void readMore();
    void parseHead(int headEnd);
    void finish();

    QTcpSocket *m_socket;
    QTimer m_timeout;
    QByteArray m_in;
    QByteArray m_method, m_path;
    qint64 m_bodyLength = -1;
    bool m_answered = false;
    bool m_streaming = false;
    bool m_finished = false;
};
