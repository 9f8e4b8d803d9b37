// Renders camera pictures of printed pages for the recognition tests: each page
// is drawn flat, laid on a desk (turned, in perspective), lit unevenly and shot
// by a camera of some size; the picture goes out as JPEG with its text beside it
// and a line in corpus.tsv. Same arguments, same pictures: the random choices
// are seeded by the picture's name.
#include <QColor>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QRandomGenerator>
#include <QTextStream>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <vector>

namespace {

struct Text {
    const char *lang;   // recognition languages, as the CLI names them
    int mask;           // the library's language mask
    const char *title;
    std::vector<const char *> lines;
};

const Text kEnglish[] = {
    {"eng", 1, "Light and Shadow",
     {"1. Light travels in straight lines.", "2. Shadows form where light is blocked.",
      "3. A shadow is longest in the early", "morning and late afternoon.", "4. Mirrors reflect light;",
      "lenses bend it.", "Try it: hold a pencil under the lamp", "and move it up and down.",
      "What happens to the shadow?"}},
    {"eng", 1, "Fractions at the Market",
     {"Maria buys 3 kg of apples for $4.50.", "How much does 1 kg cost?",
      "Tom has half of a pizza and eats a third", "of what he has. What is left over?",
      "Write each answer as a fraction", "and as a decimal number.", "Check your work with a partner."}},
    {"eng", 1, "Plants Need Water",
     {"Seeds grow into young plants when they", "get water, warmth and light.",
      "Roots take up water from the soil.", "Leaves use sunlight to make food.",
      "Keep a diary for two weeks and measure", "the height of your bean every day."}},
};

// Read down the left column, then down the right one.
const Text kColumns = {"eng", 1, "Phases of the Moon",
                       {"The moon moves around", "the earth once in about", "four weeks. Half of it",
                        "is always lit by the sun,", "but we see only the part", "that faces us, so its",
                        "shape seems to change.", "Draw the moon every", "night for a month and",
                        "write down the date.", "Which shapes repeat?", "When is it full, and",
                        "when can you not see", "it at all?"}};

const Text kCard = {"eng", 1, "Science Club",
                     {"Room 12", "Thursday 3:15 pm", "Bring a notebook", "Ms. Rivera"}};

const Text kSimplified = {"chi_sim", 2, "光和影子",
                          {"光沿着直线传播。", "物体挡住光就会形成影子。", "早上和傍晚的影子最长。",
                           "镜子反射光，透镜使光弯曲。", "请用铅笔在台灯下做实验，", "观察影子怎样变化。"}};
const Text kTraditional = {"chi_tra", 4, "水的循環",
                           {"太陽把海洋和湖泊的水曬暖。", "水變成水蒸氣升到空中。", "水蒸氣遇冷凝結成雲。",
                            "雨和雪落回地面。", "河流把水帶回大海。", "請畫出循環的四個步驟。"}};

struct Shot {
    const char *name;
    const char *pageClass;
    const Text *text;
    const char *font;
    int titlePx, bodyPx; // on the flat page (A4 at 150 dpi)
    int width, height;   // camera picture
    double angle;        // page turn, degrees
    double tilt;         // 0: camera straight above; 0.1: the far edge 10 % narrower
    double fill;         // page height / picture height
    int desk;            // 0 none (a flat scan), 1 wood, 2 grey cloth, 3 dark
    double light;        // light fall-off across the picture, 0..1
    double glare;        // strength of a lamp's reflection, 0..1
    double blur;         // camera softness, pixels
    bool scattered = false; // a few words spread over the sheet (a notice, a card)
    int columns = 1;        // the lines split evenly into this many columns, left to right
};

// Each class holds the pictures of one kind of difficulty.
const Shot kShots[] = {
    {"flat-sans", "flat", &kEnglish[1], "Liberation Sans", 70, 46, 1240, 1754, 0, 0, 1.0, 0, 0, 0, 0},
    {"desk-serif", "desk", &kEnglish[0], "Liberation Serif", 84, 54, 1920, 1080, -7, 0.04, 0.84, 1, 0.10, 0, 0.6},
    {"desk-sans", "desk", &kEnglish[2], "Liberation Sans", 80, 50, 1920, 1080, 12, 0.03, 0.86, 2, 0.12, 0, 0.6},
    {"perspective-serif", "perspective", &kEnglish[1], "Liberation Serif", 80, 52, 1920, 1080, 8, 0.32, 0.9, 1,
     0.10, 0, 0.6},
    {"light-sans", "light", &kEnglish[0], "Liberation Sans", 84, 52, 1920, 1080, 3, 0.04, 0.86, 3, 0.45, 0.6, 0.6},
    {"lowres-serif", "lowres", &kEnglish[2], "Liberation Serif", 84, 52, 640, 480, -5, 0.04, 0.92, 1, 0.12, 0,
     0.5},
    {"lowres-sans", "lowres", &kEnglish[0], "Liberation Sans", 80, 48, 640, 480, 9, 0.06, 0.9, 2, 0.2, 0.3, 0.5},
    {"hand-en", "hand", &kEnglish[1], "DkgHandwriting", 84, 60, 1920, 1080, -9, 0.05, 0.86, 1, 0.12, 0, 0.6},
    {"chi-sim-print", "chi_sim", &kSimplified, "WenQuanYi Micro Hei", 84, 56, 1920, 1080, 6, 0.04, 0.86, 1, 0.12, 0,
     0.6},
    {"chi-sim-serif", "chi_sim", &kSimplified, "AR PL UMing CN", 84, 58, 1920, 1080, -10, 0.05, 0.86, 2, 0.15, 0.3,
     0.6},
    {"chi-tra-print", "chi_tra", &kTraditional, "AR PL UMing TW", 84, 58, 1920, 1080, -4, 0.04, 0.86, 1, 0.12, 0,
     0.6},
    {"chi-tra-sans", "chi_tra", &kTraditional, "WenQuanYi Micro Hei", 84, 56, 1920, 1080, 14, 0.05, 0.84, 3, 0.2,
     0, 0.6},
    {"card-sans", "card", &kCard, "Liberation Sans", 90, 64, 1920, 1080, 5, 0.04, 0.86, 1, 0.12, 0, 0.6, true},
    {"chi-kai", "chi_hand", &kSimplified, "AR PL UKai CN", 84, 60, 1920, 1080, -6, 0.04, 0.86, 1, 0.12, 0, 0.6},
    {"columns-serif", "columns", &kColumns, "Liberation Serif", 84, 44, 1920, 1080, 4, 0.04, 0.86, 1, 0.12, 0, 0.6,
     false, 2},
};

// A4 pages as the two common camera sizes show them, for bench/ocr (not part of the corpus).
const Shot kBenchShots[] = {
    {"bench-1080", "desk", &kEnglish[0], "Liberation Serif", 84, 54, 1920, 1080, -7, 0.04, 0.84, 1, 0.10, 0, 0.6},
    {"bench-3264", "desk", &kEnglish[0], "Liberation Serif", 84, 54, 3264, 2448, -7, 0.04, 0.84, 1, 0.10, 0, 0.6},
};

constexpr int kPageW = 1240, kPageH = 1754;

QString truthOf(const Text &t)
{
    QString s = QString::fromUtf8(t.title) + '\n';
    for (const char *l : t.lines)
        s += QString::fromUtf8(l) + '\n';
    return s;
}

QImage drawPage(const Shot &s)
{
    QImage page(kPageW, kPageH, QImage::Format_RGB32);
    page.fill(QColor(250, 249, 244));
    QPainter p(&page);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QColor(25, 25, 30));
    QFont title(QString::fromUtf8(s.font));
    title.setPixelSize(s.titlePx);
    title.setBold(s.desk != 0 || s.titlePx > 80);
    p.setFont(title);
    const int margin = 100;
    int y = 110;
    p.drawText(QRect(margin, y, kPageW - 2 * margin, s.titlePx * 3 / 2), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8(s.text->title));
    y += s.titlePx * 3 / 2 + 40;
    QFont body(QString::fromUtf8(s.font));
    body.setPixelSize(s.bodyPx);
    p.setFont(body);
    const int step = s.bodyPx * (s.scattered ? 16 : 8) / 5;
    const int gutter = 80, columnWidth = (kPageW - 2 * margin - (s.columns - 1) * gutter) / s.columns;
    const int perColumn = int((s.text->lines.size() + size_t(s.columns) - 1) / size_t(s.columns));
    const int top = y;
    bool right = false;
    for (size_t i = 0; i < s.text->lines.size(); ++i) {
        const int column = int(i) / perColumn;
        if (i > 0 && int(i) % perColumn == 0)
            y = top;
        const Qt::Alignment side = right ? Qt::AlignRight : Qt::AlignLeft;
        p.drawText(QRect(margin + column * (columnWidth + gutter), y, columnWidth, step), side | Qt::AlignVCenter,
                   QString::fromUtf8(s.text->lines[i]));
        y += step;
        right = s.scattered && !right;
    }
    return page;
}

void drawDesk(QImage &frame, int kind, QRandomGenerator &rng)
{
    const int w = frame.width(), h = frame.height();
    const double phase = rng.bounded(100) / 10.0;
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(frame.scanLine(y));
        const double fy = double(y) / h;
        for (int x = 0; x < w; ++x) {
            const double fx = double(x) / w;
            double r, g, b;
            if (kind == 1) { // wood grain
                const double grain = 0.5 + 0.3 * std::sin(fy * 70 + 5 * std::sin(fx * 6 + phase)) +
                                     0.2 * std::sin(fy * 230 + fx * 3);
                const double v = 0.75 + 0.25 * grain;
                r = 150 * v, g = 100 * v, b = 60 * v;
            } else if (kind == 2) { // grey cloth
                const double v = 0.85 + 0.15 * std::sin(x * 0.9) * std::sin(y * 0.9);
                r = g = b = 150 * v;
            } else { // dark table
                r = 55, g = 58, b = 62;
            }
            const int n = int(rng.bounded(13)) - 6;
            row[x] = qRgb(std::clamp(int(r) + n, 0, 255), std::clamp(int(g) + n, 0, 255),
                          std::clamp(int(b) + n, 0, 255));
        }
    }
}

// Uneven light (brighter at the upper left), a lamp's glare, sensor noise.
void light(QImage &frame, const Shot &s, QRandomGenerator &rng)
{
    const int w = frame.width(), h = frame.height();
    // The lamp's reflection falls on the page, somewhat off its middle.
    const double gx = 0.4 + rng.bounded(20) / 100.0, gy = 0.25 + rng.bounded(30) / 100.0;
    const double gr = 0.18 * std::min(w, h);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(frame.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double fall = 1.0 + 0.05 - s.light * (0.6 * x / w + 0.4 * y / h);
            const double dx = (x - gx * w) / gr, dy = (y - gy * h) / (gr * 0.7);
            const double g = s.glare * std::exp(-(dx * dx + dy * dy));
            const int n = int(rng.bounded(7)) - 3;
            auto tone = [&](int v) { return std::clamp(int(v * fall + (255 - v * fall) * g) + n, 0, 255); };
            row[x] = qRgb(tone(qRed(row[x])), tone(qGreen(row[x])), tone(qBlue(row[x])));
        }
    }
}

// The picture, and the page's corners in it (clockwise from top-left).
QImage shoot(const Shot &s, QPolygonF &quad)
{
    QRandomGenerator rng(qHash(QByteArray(s.name)));
    const QImage page = drawPage(s);
    if (s.desk == 0) { // a flat scan: the page itself, evenly lit
        quad = QPolygonF({QPointF(0, 0), QPointF(kPageW, 0), QPointF(kPageW, kPageH), QPointF(0, kPageH)});
        return page;
    }
    QImage frame(s.width, s.height, QImage::Format_RGB32);
    drawDesk(frame, s.desk, rng);

    const double ph = s.fill * s.height, pw = ph * kPageW / kPageH;
    const double cx = s.width * (0.5 + (rng.bounded(11) - 5) / 100.0), cy = s.height * 0.5;
    const double a = -s.angle * M_PI / 180.0, c = std::cos(a), sn = std::sin(a);
    const double top = 0.5 - s.tilt / 2;
    const QPointF local[4] = {{-pw * top, -ph / 2}, {pw * top, -ph / 2}, {pw / 2, ph / 2}, {-pw / 2, ph / 2}};
    quad.clear();
    for (const QPointF &l : local)
        quad << QPointF(cx + c * l.x() - sn * l.y(), cy + sn * l.x() + c * l.y());

    // Scaled near its final size first, so the warp does not alias the text.
    const QImage scaled = page.scaledToHeight(int(ph), Qt::SmoothTransformation);
    QTransform t;
    const QRectF r(scaled.rect());
    if (!QTransform::quadToQuad(QPolygonF({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}), quad, t))
        return {};
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setPen(Qt::NoPen);
    for (int i = 6; i >= 1; --i) { // soft shadow to the lower right
        p.setBrush(QColor(0, 0, 0, 18));
        p.drawPolygon(quad.translated(i * s.height / 500.0, i * s.height / 400.0));
    }
    p.setTransform(t);
    p.drawImage(0, 0, scaled);
    p.end();
    light(frame, s, rng);
    if (s.blur > 0) { // optics: a small box blur through a down- and up-scale
        const QSize size = frame.size();
        frame = frame.scaled(size / (1.0 + s.blur), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return frame;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Renders the recognition test pictures and their texts.");
    parser.addHelpOption();
    parser.addOption({"bench", "Renders the benchmark's camera pages instead of the corpus."});
    parser.addPositionalArgument("folder", "Where corpus.tsv, the pictures and the texts go.");
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    const QDir dir(parser.positionalArguments().first());
    if (!QDir().mkpath(dir.path()))
        return 1;
    QFile list(dir.filePath("corpus.tsv"));
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream out(&list);
    out << "# picture\tclass\tlanguages\tmask\tpage corners x,y clockwise from top-left\n";
    const bool bench = parser.isSet("bench");
    for (const Shot &s : bench ? std::vector<Shot>(std::begin(kBenchShots), std::end(kBenchShots))
                               : std::vector<Shot>(std::begin(kShots), std::end(kShots))) {
        const QString name = QString::fromUtf8(s.name);
        QPolygonF quad;
        const QImage picture = shoot(s, quad);
        if (picture.isNull() || !picture.save(dir.filePath(name + ".jpg"), "JPEG", 85))
            return 1;
        QFile truth(dir.filePath(name + ".txt"));
        if (!truth.open(QIODevice::WriteOnly | QIODevice::Truncate) || truth.write(truthOf(*s.text).toUtf8()) < 0)
            return 1;
        QStringList corners;
        for (const QPointF &p : quad)
            corners << QString::number(p.x(), 'f', 1) + ',' + QString::number(p.y(), 'f', 1);
        out << name << ".jpg\t" << s.pageClass << '\t' << s.text->lang << '\t' << s.text->mask << '\t'
            << corners.join(' ') << '\n';
    }
    return 0;
}
