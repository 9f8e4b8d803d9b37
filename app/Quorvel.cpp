#include "Quorvel.h"

#include "ProgramPaths.h"
#include "ScreenMetrics.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>

Quorvel::Quorvel(std::atomic<Quorvel *> *mainWnd, QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    if (mainWnd)
        mainWnd->store(this);
    InitScreenMetrics();

    const QString icon = ProgramPaths::ProgramFile(QStringLiteral("tql.png"));
    if (QFileInfo::exists(icon))
        setWindowIcon(QIcon(icon));
    setWindowTitle(QStringLiteral("Pravix"));
}

Quorvel::~Quorvel() = default;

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
