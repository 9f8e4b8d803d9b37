#pragma once
// The main window's settings dialog: picture format, save folder, palette, behaviour
// options, OCR languages, video compression and the recording's audio device. Every control
// writes its value at once into what it edits: the settings record, the pen store's palette or
// the window's values. The controls are built once and show the stored values at every
// opening (Refresh). GUI thread only.
#include <QDialog>
#include <QList>
#include <QStringList>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class QCheckBox;
class QColorBtn;
class QComboBox;
class PenStore;
class QInitFileSetting;
class QLineEdit;
class QRadioButton;
struct WindowValues;

class QSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kOcrLanguageCount = 12;
    // The language key of OCR language bit `bit` ("STRING_English" for 0).
    static QString OcrLanguageKey(int bit);

    // settings, pens and values: what the dialog edits; they outlive it. audioDevices: the names
    // of the recording's audio capture devices (none: no audio group). folderChosen: told after
    // a new pictures folder was chosen and made.
    QSettingsDialog(QInitFileSetting &settings, PenStore &pens, WindowValues &values, const QStringList &audioDevices,
                    std::function<void()> folderChosen = {});

    // Captions from the language package and the stored values, before each showing.
    void Refresh();

    // The buttons in creation order (the audio radios end with "STRING_None").
    const QList<QRadioButton *> &AudioRadios() const { return audioRadios; }
    const QList<QRadioButton *> &CompressionRadios() const { return compressionRadios; }
    const QList<QCheckBox *> &OcrLanguageChecks() const { return ocrLanguageChecks; }
    const QList<QCheckBox *> &NoBackgroundChecks() const { return noBackgroundChecks; }
    QColorBtn *ColorButton(int index) const { return colorButtons.at(size_t(index)); }

public slots:
    void setBtnColorSlot(int index);
    void AudioRadioChange();
    void CompressModeChange();
    void OCRLanguageSupport();
    void videoNobackground();
    void scantipyesorno();

private slots:
    void setSnapFolder();
    void setImageFormat();

private:
    void FitOcrLanguageColumns();

    QInitFileSetting &m_settings;
    PenStore &m_pens;
    WindowValues &m_values;
    const std::function<void()> m_folderChosen;
    QList<QRadioButton *> audioRadios;
    QList<QRadioButton *> compressionRadios;
    QList<QCheckBox *> ocrLanguageChecks;
    QList<QCheckBox *> noBackgroundChecks;
    std::array<QColorBtn *, 8> colorButtons{};
    QComboBox *m_formatCombo = nullptr;
    QLineEdit *m_folderEdit = nullptr;
    QCheckBox *m_scanTipCheck = nullptr;
    // Each control with the language key of its caption, set again at every opening.
    std::vector<std::pair<QWidget *, QString>> m_settingsCaptions;
};
