/*
 * Draws a grid of tool icons and turns a press on one into that tool's signal. The grid's words
 * come from the current build traits; painting, pressing and hovering share the same rectangles
 * and word lookup, so the tool drawn at a place is also the one that answers there. A word absent
 * from the tool table gets no icon path, tooltip or signal.
 */
#include "QFullSrnPanel.h"

#include "BuildTraits.h"
#include "LangPackage.h"
#include "ResourcePixmap.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

using Signal = void (QFullSrnPanel::*)();

struct Tool
{
    // Must equal the word in the traits' grid exactly, as the lookup compares whole strings.
    const char *word; // UTF-8
    const char *icon;
    const char *tip;
    Signal signal;
};

const Tool kTools[] = {
    {"切", "split.png", "STRING_Split", &QFullSrnPanel::sigSplit},
    {"重组", "relayout.png", "STRING_ReCompos", &QFullSrnPanel::sigCompass},
    {"二", "thresh.png", "STRING_TWOVAUAL", &QFullSrnPanel::sigThresh},
    {"去", "delback.png", "STRING_NoBackground", &QFullSrnPanel::sigDelBack},
    {"浮", "emboss.png", "STRING_Relief", &QFullSrnPanel::sigEmboss},
    {"噪", "denoising.png", "STRING_NoiseReduction", &QFullSrnPanel::sigFilter},
    {"纠", "autocrop.png", "STRING_CorrectionAndCut", &QFullSrnPanel::sigAutoCrop},
    {"左", "rotleft.png", "STRING_LISHI90", &QFullSrnPanel::sigRotateLeft},
    {"右", "rotright.png", "STRING_SHUNSHI90", &QFullSrnPanel::sigRotateRight},
    {"锐", "sharpen.png", "STRING_Sharpening", &QFullSrnPanel::sigSharpen},
    {"柔", "softern.png", "STRING_Soften", &QFullSrnPanel::sigSoften},
    {"撤销", "undo.png", "STRING_UNDO", &QFullSrnPanel::sigUndo},
    {"重做", "redo.png", "STRING_REDO", &QFullSrnPanel::sigRedo},
    {"存", "save2.png", "STRING_SAVE", &QFullSrnPanel::sigSave},
};

// Null for an unknown or empty word, which is how a press between icons comes to do nothing.
const Tool *FindTool(const QString &word)
{
    for (const Tool &t : kTools)
        if (word == QString::fromUtf8(t.word))
            return &t;
    return nullptr;
}

} // namespace

QFullSrnPanel::QFullSrnPanel(QWidget *parent)
    : QWidget(parent)
{
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::SubWindow;
    if (BuildTraits::current().viewer.barsOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    // Without tracking, move events come only while a button is held, so hovering would show no
    // tooltip.
    setMouseTracking(true);
}

int QFullSrnPanel::Rows()
{
    return int(BuildTraits::current().viewer.panelRows.size());
}

int QFullSrnPanel::Columns()
{
    const QList<QStringList> &rows = BuildTraits::current().viewer.panelRows;
    // The first row sets the width of the whole grid: extra places in a longer row are neither
    // drawn nor hit, and missing ones in a shorter row give an empty word.
    return rows.isEmpty() ? 0 : int(rows[0].size());
}

QRect QFullSrnPanel::IconRect(int row, int column)
{
    // Icons 40 wide at a pitch of 55 leave gaps of 15; row 1, column 2 starts at x 140, y 70. Only
    // row 0 has its own height, so a third row would cover the second.
    return QRect(30 + 55 * column, row == 0 ? 20 : 70, 40, 40);
}

QString QFullSrnPanel::KeyWord(int row, int column)
{
    const QList<QStringList> &rows = BuildTraits::current().viewer.panelRows;
    if (row < 0 || row >= rows.size() || column < 0 || column >= rows[row].size())
        return QString();
    return rows[row][column];
}

QString QFullSrnPanel::IconPath(const QString &word)
{
    const Tool *t = FindTool(word);
    return t ? QStringLiteral(":/res/img/resource/static/") + QLatin1String(t->icon) : QString();
}

QString QFullSrnPanel::TipId(const QString &word)
{
    const Tool *t = FindTool(word);
    return t ? QString::fromLatin1(t->tip) : QString();
}

QString QFullSrnPanel::WordAt(QPoint pos) const
{
    for (int i = 0; i < Columns(); ++i)
        for (int row = 0; row < Rows(); ++row)
            if (IconRect(row, i).contains(pos))
                return KeyWord(row, i);
    return QString();
}

void QFullSrnPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QRect r = rect();
    // setLeft keeps the right edge, so the fill leaves the leftmost 10 pixels out.
    r.setLeft(r.left() + 10);
    p.fillRect(r, QColor(128, 128, 128, 128));
    for (int i = 0; i < Columns(); ++i)
        for (int row = 0; row < Rows(); ++row) {
            const QPixmap icon = CachedPixmap(IconPath(KeyWord(row, i)));
            if (!icon.isNull())
                p.drawPixmap(IconRect(row, i), icon);
        }
}

void QFullSrnPanel::mousePressEvent(QMouseEvent *event)
{
    // The tool fires on the press, whichever mouse button it was.
    if (const Tool *t = FindTool(WordAt(event->position().toPoint())))
        emit(this->*(t->signal))();
}

void QFullSrnPanel::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QString tip = TipId(WordAt(pos));
    // showText takes global coordinates; a pointer at (100, 90) in the panel puts the tip at the
    // panel's (70, 40), mapped to the screen.
    if (!tip.isEmpty())
        QToolTip::showText(mapToGlobal(QPoint(pos.x() - 30, pos.y() - 50)), GetLangString(tip), this);
}
