#pragma once

#include <QDialog>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumaro {

// The small "name" dialog of the folder tree. Kept in its own namespace: Qt has a class of
// the same name.
class QInputDialog : public QDialog
{
    Q_OBJECT
public:
    QInputDialog(const QString &title, QWidget *parent);
    // The title given and the texts of the language now loaded.
    void Retranslate(const QString &title);

    QLineEdit *lineEdit() const { return m_edit; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

public slots:
    // An empty name is refused with a box and the dialog stays open.
    void OKSlot();
    void CancelSlot();

private:
    QLabel *m_label = nullptr;
    QLineEdit *m_edit = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QGridLayout *m_layout = nullptr;
};

} // namespace lumaro
