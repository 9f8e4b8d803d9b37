#pragma once
// What the simulated camera is told on its command line (and by tests directly).
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

struct SimCamRow {
    int width = 0;
    int height = 0;
    int fps = 0;
    bool operator==(const SimCamRow &) const = default;
};

struct SimCamOptions {
    quint16 port = 8081; // 0: any free port
    QString format = QStringLiteral("jpeg"); // jpeg, png or bmp
    QString imagesDir; // pictures filmed in turn instead of the scene
    // Every frame these bytes as they are (--frame-file): what a camera may send that no encoder
    // here makes.
    QByteArray frameBytes;
    QList<SimCamRow> rows; // the size table, in the given order; the first row is current
    // Commands that fail ("name", "pass", "clear", "fpsres", "reboot", "table"):
    // how many more times (-1: always).
    QMap<QString, int> fail;
    bool noTable = false;
    int cmdDelayMs = 0;
    int applyDelayMs = 200;
    int rebootMs = 2000;
    int garbageEvery = 0;
    int oversizeEvery = 0;
    int maxSeconds = 600;
    bool watchStdin = false;

    static const QStringList failNames;
    // The rows when no --res is given.
    static QList<SimCamRow> defaultRows();
    // From the program's arguments (without the program name); nullopt and a
    // reason for anything it does not know.
    static std::optional<SimCamOptions> parse(const QStringList &args, QString &error);
    static QString usage();
};
