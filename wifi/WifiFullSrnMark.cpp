/*
 * Runs four small dialogs and keeps their results in m_color, m_font, m_size and m_transparency.
 * Colour and font are taken over once the dialog is accepted, whereas opacity and size change
 * through slots while their dialog is open, so closing it does not undo them. The user sees
 * opacity in percent, but what is stored is its complement, a transparency from 0 to 1.
 */
#include "WifiFullSrnMark.h"

#include "LangPackage.h"
#include "ScreenMetrics.h"
#include "UiServices.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <cmath>

WifiFullSrnMark::WifiFullSrnMark(QWidget *parent, IMarkHost *host)
    : QFullSrnMark(parent, host, ScreenMarkCommands::Wifi())
{
}

WifiFullSrnMark::~WifiFullSrnMark() = default;

QDialog *WifiFullSrnMark::MakeDialog(const QString &title, QSize size)
{
    auto *dialog = new QDialog(this);
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowMaximizeButtonHint & ~Qt::WindowMinimizeButtonHint
                           & ~Qt::WindowContextHelpButtonHint);
    dialog->setWindowTitle(title);
    dialog->setFixedSize(size);
    dialog->move(GetAvailableRect().center() - QPoint(size.width() / 2, size.height() / 2));
    return dialog;
}

void WifiFullSrnMark::setColor()
{
    QColorDialog dialog(m_color, this);
    if (UiServices::instance().execDialog(&dialog) != QDialog::Accepted)
        return;
    const QColor chosen = dialog.selectedColor();
    // An accepted dialog without a valid colour falls back to black, so m_color is valid after any
    // acceptance.
    m_color = chosen.isValid() ? chosen : QColor(Qt::black);
}

void WifiFullSrnMark::setFont()
{
    bool ok = false;
    const QFont f = UiServices::instance().getFont(&ok, m_font, this, QString());
    if (ok)
        m_font = f;
}

void WifiFullSrnMark::setOpcity()
{
    const QString title = GetLangString(QStringLiteral("STRING_SetOpcity"));
    QDialog *dialog = MakeDialog(title, QSize(260, 100));
    auto *group = new QGroupBox(GetLangString(QStringLiteral("STRING_OPICITY")), dialog);
    group->setGeometry(40, 10, 170, 80);
    m_opacitySlider = new QSlider(Qt::Horizontal, group);
    m_opacitySlider->setGeometry(5, 30, 100, 30);
    m_opacitySlider->setRange(0, 100);
    // Reopens where it was left.
    const int v = int(std::lround(100 - m_transparency * 100));
    // Set before the connection below, so opening the dialog does not run setChangeOpcity; that is
    // why the label gets its text by hand. A transparency of 0.25 shows as 75.
    m_opacitySlider->setValue(v);
    m_opacityLabel = new QLabel(QString(), group);
    m_opacityLabel->setGeometry(110, 30, 25, 25);
    m_opacityLabel->setText(QString::number(v));
    connect(m_opacitySlider, &QSlider::valueChanged, this, &WifiFullSrnMark::setChangeOpcity);
    UiServices::instance().execDialog(dialog);
}

void WifiFullSrnMark::setChangeOpcity(int val)
{
    if (m_opacityLabel)
        m_opacityLabel->setText(QString::number(val));
    m_transparency = 1.0 - val / 100.0;
}

void WifiFullSrnMark::openNewDlgSize()
{
    const QString title = GetLangString(QStringLiteral("STRING_LINEWIDTH"));
    QDialog *dialog = MakeDialog(title, QSize(100, 80));
    auto *group = new QGroupBox(title, dialog);
    group->setGeometry(10, 10, 90, 60);
    auto *combo = new QComboBox(group);
    combo->setGeometry(15, 25, 70, 20);
    combo->clear();
    combo->addItems({QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("20"),
                     QStringLiteral("25")});
    // Connected first: choosing the current item below already reports it.
    connect(combo, &QComboBox::currentIndexChanged, this, &WifiFullSrnMark::GetSize);
    // With m_size 15, entry 2 is chosen and GetSize(2) stores 15 again. A size not in the list,
    // such as 7, stays in m_size until another entry is picked.
    const int found = combo->findText(QString::number(m_size));
    if (found >= 0)
        combo->setCurrentIndex(found);
    UiServices::instance().execDialog(dialog);
}

void WifiFullSrnMark::GetSize(int index)
{
    // Must keep the order of the combo box entries, since the index alone links the two. Index -1,
    // no selection, gives 5.
    static constexpr int kSizes[] = {5, 10, 15, 20, 25};
    m_size = index >= 0 && index < 5 ? kSizes[index] : 5;
}
