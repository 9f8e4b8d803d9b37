/*
 * Builds the fault-check window in code and words the result of a check. The constructor stacks a
 * title strip, three rows and a button in one vertical layout, then styles them and makes the
 * window frameless. The style sheet finds widgets by object name, so the names set here and the
 * selectors must stay in step. CheckTexts is static and touches no widget; it returns the two
 * texts to its caller.
 */
#include "qerrorWidget.h"

#include "FramelessHelper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
// The parent owns the label; the name is what the style sheet and the close slot's kind of lookup
// go by.
QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QTextEdit *statusLine(QWidget *parent, const char *name)
{
    auto *t = new QTextEdit(parent);
    t->setObjectName(QLatin1String(name));
    t->setReadOnly(true);
    t->setFixedHeight(60);
    return t;
}

// Made without a parent: the row and the widgets in it get their owner when addLayout puts it into
// the window's layout.
QHBoxLayout *row(const char *name, int spacing)
{
    auto *h = new QHBoxLayout;
    h->setObjectName(QLatin1String(name));
    h->setSpacing(spacing);
    return h;
}
}

qerrorWidget::qerrorWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("qerrorWidget"));
    resize(577, 278);
    setWindowTitle(QStringLiteral("qerrorWidget"));

    auto *vertical = new QVBoxLayout(this);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    vertical->setSpacing(0);
    vertical->setContentsMargins(0, 0, 0, 0);

    auto *strip = new QWidget(this);
    // The sheet's QWidget#widget rule colours the strip through this name.
    strip->setObjectName(QStringLiteral("widget"));
    strip->setMinimumHeight(50);
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setObjectName(QStringLiteral("horizontalLayout_4"));
    stripLayout->setSpacing(6);
    stripLayout->setContentsMargins(11, 11, 11, 11);
    QLabel *title = label(strip, "lab_title", QStringLiteral(" 设备故障检测"));
    title->setMinimumSize(150, 50);
    stripLayout->addWidget(title);
    // The expanding spacer takes the spare width and keeps the title at the left.
    stripLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    vertical->addWidget(strip);

    QHBoxLayout *row1 = row("horizontalLayout", 0);
    QLabel *lab1 = label(this, "lab_1", QStringLiteral("设备连接"));
    lab1->setFixedWidth(130);
    lab1->setMaximumHeight(50);
    lab1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QTextEdit *text1 = statusLine(this, "text_1");
    text1->setHtml(QStringLiteral("<p style=\"font-family:'SimSun';\">如果软件不能正常使用，可以联系厂家售后工程师进行处理。"
                                  "<br/>请联系您的设备供应商获取技术支持。</p>"));
    row1->addWidget(lab1);
    row1->addWidget(text1);
    vertical->addLayout(row1);

    QHBoxLayout *row2 = row("horizontalLayout_2", 0);
    QLabel *lab2 = label(this, "lab_2", QStringLiteral("设备占用情况"));
    lab2->setFixedSize(130, 50);
    row2->addWidget(lab2);
    // This row starts empty, unlike the first, which gets its text at once.
    row2->addWidget(statusLine(this, "text_2"));
    vertical->addLayout(row2);

    QHBoxLayout *row3 = row("horizontalLayout_3", 0);
    QLabel *lab3 = label(this, "lab_3", QStringLiteral("问题处理"));
    lab3->setFixedSize(130, 50);
    QTextEdit *text3 = statusLine(this, "text_3");
    text3->setHtml(QStringLiteral("<p></p><p></p>"));
    row3->addWidget(lab3);
    row3->addWidget(text3);
    vertical->addLayout(row3);

    QHBoxLayout *row5 = row("horizontalLayout_5", 6);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btn_close"));
    close->setFixedHeight(40);
    // Equal expanding spacers on both sides keep the button centred.
    row5->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row5->addWidget(close);
    row5->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    vertical->addLayout(row5);
    // Takes the height left over when the window is enlarged, so the rows above stay together.
    vertical->addItem(new QSpacerItem(20, 35, QSizePolicy::Minimum, QSizePolicy::Expanding));

    setStyleSheet(QStringLiteral(
        "QWidget#qerrorWidget{background:rgb(187,212,238);}"
        "QWidget#widget{background:rgb(40,185,221);}"
        "QLabel#lab_title{font-size:24px;color:rgb(255,200,2);}"
        "QLabel#lab_1,QLabel#lab_2,QLabel#lab_3{border-radius:2px;color:rgb(40,185,221);font-size:20px;"
        "background:rgb(187,212,238);}"
        "QPushButton{border-radius:4px;border:none;width:75px;height:25px;font-size:18px;}"
        "QPushButton:enabled{background:rgb(40,185,221);color:rgb(255,200,2);}"
        "QPushButton:!enabled{background:rgb(180,180,180);color:white;}"
        "QPushButton:enabled:hover{background:rgb(100,160,220);}"
        "QPushButton:enabled:pressed{background:rgb(0,78,161);}"
        "QTextEdit{color:rgb(20,20,20);font-size:18px;background:rgb(187,212,238);}"));

    // The system frame goes, and with it the system's moving and resizing; the helper attached
    // below supplies both.
    setWindowFlags(Qt::FramelessWindowHint);
    m_helper = new FramelessHelper(this);
    m_helper->AttachWidget(this);
    // A static call, so the height is not a setting of this helper alone. At 100 it reaches below
    // the strip's minimum height of 50.
    FramelessHelper::SetTitleBandHeight(100);
    m_helper->SetDragMove(true);
    m_helper->SetEdgeResize(true);
    m_helper->SetMoveBand(true);
    m_helper->SetResizeBand(true);
    connect(close, &QPushButton::clicked, this, &qerrorWidget::slot_btnsClicked);
}

// Acts on the sender's name, so a direct call, which has no sender, does nothing. Closing hides
// the window and does not delete it unless Qt::WA_DeleteOnClose is set.
void qerrorWidget::slot_btnsClicked()
{
    if (sender() && sender()->objectName() == QLatin1String("btn_close"))
        close();
}

// The cases are tested in order: no camera, main camera not open, then the library state. For
// example, 2 cameras with the main one open and state 3 give the count of 2 and the paused text.
qerrorWidget::FaultTexts qerrorWidget::CheckTexts(int cameras, bool mainOpen, int state)
{
    // Zero and negative counts put the same text on both lines.
    if (cameras <= 0) {
        const QString none = QStringLiteral("当前没有连接摄像头，请检查摄像头的连接线。");
        return {none, none};
    }
    FaultTexts t;
    t.first = QStringLiteral("当前%1个摄像头连接正常.").arg(cameras);
    if (!mainOpen) {
        // The first line still reports the connected cameras; only the second tells that opening
        // failed.
        t.second = QStringLiteral("当前设备打开失败，请检查是否在其他地方使用摄像头!");
        return t;
    }
    static const char16_t *const states[4] = {u"当前摄像头状态:关闭", u"当前摄像头状态:正在打开视频",
                                              u"当前摄像头状态:正常使用中", u"当前摄像头状态:预览暂停"};
    // The table is indexed by DeviceState, so its order must follow the enum. A state outside 0 to
    // 3 leaves the second text null.
    if (state >= 0 && state < 4)
        t.second = QString::fromUtf16(states[state]);
    return t;
}
