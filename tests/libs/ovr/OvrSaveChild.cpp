// Saves a recognised page under a 16-byte file size limit, as on a full disk:
//   ovr_save_child <folder> <name>...   prints "<name> <ovrSaveOcr result>" per name
#include "OvrTestSupport.h"

#include <QDir>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the rendered page
    EnglishOnlyData data;
    if (!data.ok || ovrInitOcr() != 0)
        return 3;
    ovrSetOcrLanguage(3);
    HeldImage img(toCamImage(renderLines({QStringLiteral("Lumaro reads pages")}, 40, QSize(600, 120))));
    OcrReports rec;
    if (ovrDiscernOcr(1, img.get(), nullptr, &OcrReports::callback, &rec) != 0 || !rec.waitFinal()
        || rec.reports().back().value != 0)
        return 4;
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{16, 16};
    if (setrlimit(RLIMIT_FSIZE, &lim) != 0)
        return 5;
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (int i = 2; i < argc; ++i)
        std::printf("%s %d\n", argv[i], ovrSaveOcr(QFile::encodeName(folder.filePath(QString::fromLocal8Bit(argv[i]))).constData(), 0));
    std::fflush(stdout);
    ovrDeinitOcr();
    return 0;
}
