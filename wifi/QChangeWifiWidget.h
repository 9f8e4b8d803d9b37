#pragma once
// The camera's Wi-Fi panel: rename the camera's network, change or remove its password,
// restart it. The buttons only announce their ids (Rebootwifi); the main window checks the
// fields, sends the command and sets the status texts from its result. The password box is
// masked, and so is the line edit typed into it.
#include "NumberEntryPanel.h"

#include <array>

class QChangeWifiWidget : public NumberEntryPanel
{
    Q_OBJECT
public:
    enum Status { NameChanged, PassChanged, NameEmpty, PassTooShort, SendFailed, PassRemoved, StatusCount };
    enum BoxId { NameBox = 0, PassBox = 1 };

    // A window of its own when parent is null (the main window passes none).
    QChangeWifiWidget(const QString &name, const QString &password, QWidget *parent = nullptr);

    // Centres the panel in r's size; r's own position is not used.
    void MoveToCentreOf(const QRect &r);

    QString Name() const { return m_name; }
    QString Password() const { return m_password; }
    // Empties the password box and the panel's password.
    void ClearPassword();

    bool Flag(Status s) const { return m_flags[s]; }
    void SetFlag(Status s, bool on);
    void ClearFlags() { m_flags.fill(false); }
    // The status a row shows: the one of its own set last of those on; StatusCount when none is.
    Status ShownStatus(BoxId row) const;
    // The caption's rectangle of a box, wide enough for its text.
    QRect LabelRect(BoxId box) const { return box == NameBox ? m_nameLabel : m_passLabel; }

signals:
    // 1060 name, 1061 password, 1063 remove the password, 1064 restart.
    void Rebootwifi(int nId);

protected:
    void StoreText(int id, const QString &text) override;
    void Command(int uID) override;
    bool AcceptsText(const QString &) const override { return true; }
    void PaintStatus(QPainter &painter) override;

private:
    // Widens the caption buttons whose captions would not fit at the normal size.
    void FitCaptions();
    // Where the status texts start: right of the send buttons.
    int StatusLeft() const;

    QString m_name;
    QString m_password;
    std::array<bool, StatusCount> m_flags{};
    std::array<quint64, StatusCount> m_setAt{}; // when each flag was last set on
    quint64 m_sets = 0;
    QRect m_nameLabel;
    QRect m_passLabel;
};
