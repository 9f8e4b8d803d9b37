#pragma once
// The simulated camera's server: stream, commands, size table, faults and
// /sim/state. Lives on the camera's own thread (see SimCam); binds 127.0.0.1 only.
#include "SimCamOptions.h"
#include "SimCamPicture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QTcpServer>
#include <QTimer>

#include <functional>

class SimCamConnection;

class SimCamServer : public QObject {
    Q_OBJECT
public:
    static constexpr int maxConnections = 64;
    static constexpr int maxLogEntries = 1000;
    // Past the library's frame capacity (0x400000), for --oversize-every.
    static constexpr int oversizeBytes = 0x400000 + 4096;
    static constexpr int garbageBytes = 1000;
    static constexpr const char *boundary = "kavixframe";

    explicit SimCamServer(const SimCamOptions &options);

    bool listen(QString &error);
    quint16 port() const { return m_port; }
    QJsonObject state() const;
    void shutdown();

    // Called with each part's sequence number and bytes as it goes out (benchmarks).
    std::function<void(qint64, const QByteArray &)> partSent;

private:
    void accept();
    void handle(SimCamConnection *connection, const QByteArray &method, const QByteArray &path,
                const QByteArray &body);
    void command(SimCamConnection *connection, const QByteArray &path, const QByteArray &body);
    void sendFrame();
    void applyRow(const SimCamRow &row);
    void reboot();
    void relisten();
    bool failing(const QString &command);
    void log(const QString &command, const QString &argument, int status);
    void forget(SimCamConnection *connection);

    SimCamOptions m_options;
    QTcpServer m_server;
    quint16 m_port = 0;
    QTimer m_frameTimer;
    QElapsedTimer m_clock;
    QSet<SimCamConnection *> m_connections;
    SimCamPicture m_picture;

    QString m_name = QStringLiteral("KavixCam");
    QByteArray m_passwordDigest; // hex SHA-256; empty while the network is open
    SimCamRow m_row;
    int m_reboots = 0;
    bool m_rebooting = false;
    bool m_framesOn = true;
    qint64 m_streamsTotal = 0;
    qint64 m_framesSent = 0;
    qint64 m_commandsReceived = 0; // counted on arrival, before any answer delay
    qint64 m_partSeq = 0;
    QJsonArray m_log;
};
