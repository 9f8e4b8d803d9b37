/*
 * Asks for one line of text and ends with result 1 when it is confirmed or 0 when it is cancelled.
 * The constructor builds the widgets, has them labelled in the current language and wires both
 * buttons to the slots that close the dialog.
 */
#include "QInputDialog.h"

#include "BoxPlacement.h"
#include "LangPackage.h"
#include "UiServices.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lumaro {

QInputDialog::QInputDialog(const QString &title, QWidget *parent)
    : QDialog(parent)
{
    setFixedSize(250, 100);
    new BoxPlacement(this);
    m_label = new QLabel(this);
    m_edit = new QLineEdit(this);
    m_ok = new QPushButton(this);
    m_cancel = new QPushButton(this);
    // Has to follow the creation of the label and both buttons, whose pointers it uses unchecked.
    Retranslate(title);
    m_layout = new QGridLayout(this);
    m_layout->addWidget(m_label, 0, 1, 1, 2);
    m_layout->addWidget(m_edit, 0, 3, 1, 5);
    m_layout->addWidget(m_ok, 1, 2, 1, 2);
    m_layout->addWidget(m_cancel, 1, 5, 1, 2);
    connect(m_ok, &QPushButton::clicked, this, &QInputDialog::OKSlot);
    connect(m_cancel, &QPushButton::clicked, this, &QInputDialog::CancelSlot);
}

void QInputDialog::Retranslate(const QString &title)
{
    setWindowTitle(title);
    m_label->setText(GetLangString(QStringLiteral("STRING_Name")));
    m_ok->setText(GetLangString(QStringLiteral("STRING_MakeSure")));
    m_cancel->setText(GetLangString(QStringLiteral("STRING_Cancel")));
}

void QInputDialog::OKSlot()
{
    // Empty text is reported and the dialog stays open, so result 1 implies a non-empty text.
    if (m_edit->text().isEmpty()) {
        UiServices::instance().information(parentWidget(), GetLangString(QStringLiteral("STRING_Error")),
                                           GetLangString(QStringLiteral("STRING_NameNoSpace")));
        return;
    }
    done(1);
}

void QInputDialog::CancelSlot()
{
    done(0);
}

} // namespace lumaro
