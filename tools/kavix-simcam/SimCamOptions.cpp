/*
 * Turns the command line into one set of options, reading the arguments from left to right. The
 * first bad argument ends parsing with an empty result and a message in error; on success error is
 * left as it was. Numeric options are checked by one shared helper, and most of them are described
 * by a table instead of a branch of their own. Rules that concern the whole list of rows are
 * applied after the last argument.
 */
#include "SimCamOptions.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>

// The names --fail accepts, and the keys of the fail map. The usage text and the error message in
// parse spell them out again, so change all three together.
const QStringList SimCamOptions::failNames = {QStringLiteral("name"),   QStringLiteral("pass"),
                                              QStringLiteral("clear"),  QStringLiteral("fpsres"),
                                              QStringLiteral("reboot"), QStringLiteral("table")};

// Width, height and frames per second of each row, used when no --res is given.
QList<SimCamRow> SimCamOptions::defaultRows()
{
    return {{1280, 720, 25}, {1920, 1080, 15}, {640, 480, 30}};
}

QString SimCamOptions::usage()
{
    return QStringLiteral(
        "usage: kavix-simcam [--port N] [--format jpeg|png|bmp] [--images DIR | --frame-file FILE] [--res WxH@FPS ...]\n"
        "                    [--fail name,pass,clear,fpsres,reboot,table[:count]] [--no-table]\n"
        "                    [--cmd-delay-ms N] [--apply-delay-ms N] [--reboot-ms N]\n"
        "                    [--garbage-every N] [--oversize-every N] [--max-seconds N] [--watch-stdin]\n"
        "A simulated Wi-Fi camera on 127.0.0.1. --port 0 picks a free port and prints LISTENING <port>.\n");
}

namespace {
// Both limits are included. Text that is no number and a number out of range give the same empty
// result, so callers need one message for both: with 0 to 65535, "65536" and "abc" are refused
// alike.
std::optional<int> number(const QString &text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}
} // namespace

std::optional<SimCamOptions> SimCamOptions::parse(const QStringList &args, QString &error)
{
    SimCamOptions options;
    // One row per plain numeric option. The member pointer says where the value goes, so a further
    // option of this kind needs a field and a row here, but no branch in the loop.
    struct IntOption {
        const char *name;
        int low, high;
        int SimCamOptions::*field;
    };
    static constexpr IntOption counts[] = {
        {"--cmd-delay-ms", 0, 600000, &SimCamOptions::cmdDelayMs},
        {"--apply-delay-ms", 0, 600000, &SimCamOptions::applyDelayMs},
        {"--reboot-ms", 0, 600000, &SimCamOptions::rebootMs},
        {"--garbage-every", 0, 1000000, &SimCamOptions::garbageEvery},
        {"--oversize-every", 0, 1000000, &SimCamOptions::oversizeEvery},
        {"--max-seconds", 1, 86400, &SimCamOptions::maxSeconds},
    };
    // The digit counts keep toInt from overflowing; the real limits are tested later. 99999x1@1
    // matches here and is then refused for its width.
    const QRegularExpression rowPattern(QStringLiteral("^(\\d{1,5})x(\\d{1,5})@(\\d{1,3})$"));
    for (int i = 0; i < args.size(); ++i) {
        // Bound before value() moves i on, so messages still name the option and not its value.
        const QString &arg = args[i];
        // Takes the next argument and steps past it, so the loop does not read it as an option. It
        // takes whatever stands there, even text that starts with dashes.
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        // Leaves target alone on failure and sets error, so callers only have to return.
        const auto intValue = [&](int low, int high, int &target) {
            const auto text = value();
            const auto parsed = text ? number(*text, low, high) : std::nullopt;
            if (!parsed)
                error = QStringLiteral("%1 needs a number from %2 to %3").arg(arg).arg(low).arg(high);
            else
                target = *parsed;
            return bool(parsed);
        };
        if (arg == QLatin1String("--port")) {
            // Read into an int because intValue writes one; the upper limit of 65535 makes the
            // cast to quint16 exact.
            int port = 0;
            if (!intValue(0, 65535, port))
                return std::nullopt;
            options.port = quint16(port);
        } else if (arg == QLatin1String("--format")) {
            const auto text = value();
            // The comparison is exact: "JPEG" is refused.
            if (!text || !QStringList{"jpeg", "png", "bmp"}.contains(*text)) {
                error = QStringLiteral("--format is jpeg, png or bmp");
                return std::nullopt;
            }
            options.format = *text;
        } else if (arg == QLatin1String("--images")) {
            const auto text = value();
            if (!text) {
                error = QStringLiteral("--images needs a folder");
                return std::nullopt;
            }
            options.imagesDir = *text;
        } else if (arg == QLatin1String("--frame-file")) {
            const auto text = value();
            QFile file(text.value_or(QString()));
            // The file is read here, once, so later changes to it have no effect. A missing value,
            // a file that does not open and an empty file share one message.
            if (!text || !file.open(QIODevice::ReadOnly) || (options.frameBytes = file.readAll()).isEmpty()) {
                error = QStringLiteral("--frame-file needs a file to send as every frame");
                return std::nullopt;
            }
        } else if (arg == QLatin1String("--res")) {
            const auto text = value();
            // A missing value becomes empty text, which cannot match, and so ends in the same
            // error as a malformed one.
            const auto match = rowPattern.match(text.value_or(QString()));
            SimCamRow row;
            if (match.hasMatch())
                row = {match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()};
            if (!match.hasMatch() || row.width < 1 || row.width > 16384 || row.height < 1 || row.height > 16384 ||
                row.fps < 1 || row.fps > 240) {
                error = QStringLiteral("--res is WxH@FPS (sides 1..16384, 1..240 frames per second)");
                return std::nullopt;
            }
            // Rows keep the order of the command line, and repeated ones are kept too.
            options.rows.append(row);
        } else if (arg == QLatin1String("--fail")) {
            const auto text = value();
            if (!text) {
                error = QStringLiteral("--fail needs a list");
                return std::nullopt;
            }
            for (const QString &item : text->split(QLatin1Char(','))) {
                const QStringList parts = item.split(QLatin1Char(':'));
                // -1 stands for a name given without a count. "clear" gives -1 and "clear:3" gives
                // 3, while "clear:0" is refused because a written count starts at 1.
                const auto count = parts.size() == 2 ? number(parts[1], 1, 1000000) : std::optional<int>(-1);
                // An empty item, as after a trailing comma, is refused too, since its name is not
                // in the list.
                if (parts.size() > 2 || !failNames.contains(parts[0]) || !count) {
                    error = QStringLiteral("--fail takes name, pass, clear, fpsres, reboot, table, each with an "
                                           "optional :count");
                    return std::nullopt;
                }
                // Repeated --fail options add up; for a name given twice the later count replaces
                // the earlier one.
                options.fail[parts[0]] = *count;
            }
        } else if (arg == QLatin1String("--no-table")) {
            options.noTable = true;
        } else if (arg == QLatin1String("--watch-stdin")) {
            options.watchStdin = true;
        } else if (const auto it = std::find_if(std::begin(counts), std::end(counts),
                                                [&](const IntOption &o) { return arg == QLatin1String(o.name); });
                   it != std::end(counts)) {
            // Reached when arg matched a row of counts; the row supplies both the limits and the
            // field to write.
            if (!intValue(it->low, it->high, options.*(it->field)))
                return std::nullopt;
        } else {
            error = QStringLiteral("unknown argument %1").arg(arg);
            return std::nullopt;
        }
    }
    // Counted once the loop is done: 255 rows pass, 256 do not.
    if (options.rows.size() > 255) {
        error = QStringLiteral("at most 255 --res rows");
        return std::nullopt;
    }
    // The defaults stand in only for an empty list. A single --res therefore replaces all three
    // instead of adding to them.
    if (options.rows.isEmpty())
        options.rows = defaultRows();
    return options;
}
