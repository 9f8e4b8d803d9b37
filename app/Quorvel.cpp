#include "Quorvel.h"

#include "ProgramPaths.h"
#include "ScreenMetrics.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

Quorvel::Quorvel(std::atomic<Quorvel *> *mainWnd, QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    m_mainWndSlot = mainWnd;
    if (mainWnd)
        mainWnd->store(this);
    InitScreenMetrics();

    const QString icon = ProgramPaths::ProgramFile(QStringLiteral("tql.png"));
    if (QFileInfo::exists(icon))
        setWindowIcon(QIcon(icon));
    setWindowTitle(QStringLiteral("Pravix"));
}

Quorvel::~Quorvel()
{
    // Nothing may reach the window once it is going.
    if (m_mainWndSlot) {
        Quorvel *self = this;
        m_mainWndSlot->compare_exchange_strong(self, nullptr);
    }
}

QString Quorvel::WorkFolder() const
{
    return QDir::cleanPath(picturePath);
}

QString Quorvel::GetFormatName(int index)
{
    static const char *const names[] = {"JPG", "BMP", "PNG", "TIF", "TGA", "PCX", "RAS", "GIF"};
    return QString::fromLatin1(index >= 0 && index < 8 ? names[index] : names[0]);
}

void Quorvel::SetNameClock(std::function<QDateTime()> clock)
{
    QMutexLocker lock(&m_nameMutex);
    m_nameClock = std::move(clock);
}

QString Quorvel::NewSaveFileName()
{
    QMutexLocker lock(&m_nameMutex);
    const QString folder = WorkFolder();
    // mkpath makes the missing parents too; a folder that cannot be made is left to
    // the caller's save, which then fails and reports.
    for (int attempt = 0; attempt < 3 && !QDir(folder).exists(); ++attempt)
        QDir().mkpath(folder);
    const QDateTime now = m_nameClock ? m_nameClock() : QDateTime::currentDateTime();
    const QString stem = folder + QLatin1Char('/') + now.toString(QStringLiteral("yyyy-MM-dd_hhmmss"));
    const QString ext = QLatin1Char('.') + GetFormatName(imageFormat);
    QString name = stem + ext;
    // "." sorts before "_", so the plain name comes first, then the padded counters.
    for (int n = 1; n <= 999 && QFileInfo::exists(name); ++n)
        name = stem + QStringLiteral("_%1").arg(n, 3, 10, QLatin1Char('0')) + ext;
    imagename = name;
    return name;
}

void Quorvel::SetMarkInputLayer(QWidget *layer)
{
    m_markInputLayer = layer;
}

void Quorvel::ResetMarkTool()
{
    if (m_markInputLayer)
        m_markInputLayer->hide();
}

void Quorvel::ExitSoft(int n)
{
    if (n != 1)
        return;
    exiting = true;
    QCoreApplication::quit();
}

void Quorvel::closeEvent(QCloseEvent *event)
{
    ExitSoft(1);
    event->accept();
}
