#pragma once
// The simulated Wi-Fi camera (kavix-simcam) in end-to-end walks: started on a port, asked
// for its state.
#include "E2EHelpers.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace e2e {

// The first line a process writes to its output (bounded), without its line end.
inline QByteArray ReadLine(QProcess *p, std::chrono::milliseconds bound)
{
    QByteArray said;
    Poll(
        [&] {
            p->waitForReadyRead(100);
            said += p->readAllStandardOutput();
            return said.contains('\n') || p->state() == QProcess::NotRunning;
        },
        bound);
    return said.left(said.indexOf('\n')).trimmed();
}

// Starts kavix-simcam on `port` (0: a free one) sending PNG frames, with `extra` options;
// the port it listens on, 0 on failure. Stopped by its pid with procs.
inline quint16 StartSimCamera(Processes &procs, quint16 port, const QStringList &extra, QProcess **out = nullptr)
{
    QProcess *camera = procs.start(QString::fromLocal8Bit(qgetenv("KAVIX_SIMCAM")),
                                   QStringList{QStringLiteral("--port"), QString::number(port), QStringLiteral("--format"),
                                               QStringLiteral("png"), QStringLiteral("--max-seconds"),
                                               QStringLiteral("400")}
                                       + extra,
                                   QProcessEnvironment::systemEnvironment());
    if (out)
        *out = camera;
    if (!camera)
        return 0;
    const QList<QByteArray> words = ReadLine(camera, std::chrono::seconds(10)).split(' ');
    return words.size() == 2 && words[0] == "LISTENING" ? quint16(words[1].toUInt()) : 0;
}

// Copies the built Lumaro_wifi into the sandbox's program folder; its path, empty on failure.
inline QString CopyWifiProgram(const ProgramSandbox &box)
{
    const QFileInfo bin(QString::fromLocal8Bit(qgetenv("LUMARO_BIN")));
    const QString program = box.program.filePath(QStringLiteral("Lumaro_wifi"));
    return QFile::copy(bin.dir().filePath(QStringLiteral("Lumaro_wifi")), program) ? program : QString();
}

// GET /sim/state as JSON (empty when the camera does not answer).
inline QJsonObject SimCameraState(quint16 port)
{
    const QString body = RunTool(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-m"), QStringLiteral("5"),
                                  QStringLiteral("http://127.0.0.1:%1/sim/state").arg(port)},
                                 QProcessEnvironment::systemEnvironment());
    return QJsonDocument::fromJson(body.toUtf8()).object();
}

} // namespace e2e
