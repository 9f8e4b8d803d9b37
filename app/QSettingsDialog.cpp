/*
 * Builds the settings controls once and ties each to one stored value. The constructor places the
 * controls and only notes their caption keys; Refresh then fills in texts and stored values, so it
 * has to run before each showing. For the radio buttons and language boxes the position in the
 * list is the value itself, so list order, key tables and stored numbers have to stay in step. The
 * slots of these lists find the position through sender(), and so depend on being called by a
 * control's signal.
 */
#include "QSettingsDialog.h"

#include "BoxPlacement.h"
#include "BuildTraits.h"
#include "FileHelpers.h"
#include "LangPackage.h"
#include "PenStore.h"
#include "QColorBtn.h"
#include "QInitFileSetting.h"
#include "ScreenMetrics.h"
#include "UiServices.h"
#include "WindowValues.h"
#include "ovr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace {

// The position is the bit number in the OCR language mask: STRING_Thai stands at 3, so its bit has
// the value 8. Reordering the keys would put other languages under the bits already stored.
const char *const kOcrLanguages[QSettingsDialog::kOcrLanguageCount] = {
    "STRING_English", "STRING_Simplified", "STRING_Traditional", "STRING_Thai",    "STRING_German",     "STRING_Russian",
    "STRING_Greek",   "STRING_Korean",     "STRING_Spanish",     "STRING_Portuguese", "STRING_Italian", "STRING_Swedish"};
const char *const kCompressions[5] = {"STRING_High", "STRING_Higher", "STRING_Medium", "STRING_lower", "STRING_low"};

// Compares addresses, which lets one template serve lists of different button types. A slot called
// directly has a null sender() and gets -1; each caller decides what that means.
template <class List>
int IndexOfSender(const List &list, QObject *sender)
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i] == sender)
            return i;
    return -1;
}

} // namespace

QString QSettingsDialog::OcrLanguageKey(int bit)
{
    return bit >= 0 && bit < kOcrLanguageCount ? QLatin1String(kOcrLanguages[bit]) : QString();
}

QSettingsDialog::QSettingsDialog(QInitFileSetting &settings, PenStore &pens, WindowValues &values,
                                 const QStringList &audioDevices, std::function<void()> folderChosen)
    : QDialog(nullptr)
    , m_settings(settings)
    , m_pens(pens)
    , m_values(values)
    , m_folderChosen(std::move(folderChosen))
{
    const SettingsDialogLayout &layout = BuildTraits::current().settingsDialog;
    QDialog *dialog = this;
    // Only records the pair; Refresh sets the text. A control made without this call keeps the
    // text it was built with, as the audio device names do.
    auto caption = [this](QWidget *w, const char *key) { m_settingsCaptions.emplace_back(w, QLatin1String(key)); };

    auto *formatGroup = new QGroupBox(dialog);
    formatGroup->setGeometry(layout.formatGroup);
    caption(formatGroup, "STRING_FileFormatSet");
    auto *formatLabel = new QLabel(dialog);
    formatLabel->setGeometry(layout.formatLabel);
    caption(formatLabel, "STRING_FileFormat");
    auto *folderGroup = new QGroupBox(dialog);
    folderGroup->setGeometry(layout.folderGroup);
    caption(folderGroup, "STRING_SavePathSet");
    // Without these rows m_scanTipCheck stays null and noBackgroundChecks empty; Refresh and
    // scantipyesorno allow for that.
    if (layout.behaviourRows) {
        auto *stopGroup = new QGroupBox(dialog);
        stopGroup->setGeometry(30, 140, 150, 50);
        caption(stopGroup, "STRING_StopPreiveLable");
        auto *tipGroup = new QGroupBox(dialog);
        tipGroup->setGeometry(200, 140, 150, 50);
        caption(tipGroup, "STRING_ScanTip");
        m_scanTipCheck = new QCheckBox(tipGroup);
        m_scanTipCheck->setGeometry(10, 25, 80, 20);
        caption(m_scanTipCheck, "STRING_Yes");
        connect(m_scanTipCheck, &QCheckBox::clicked, this, &QSettingsDialog::scantipyesorno);
        auto *noBackground = new QCheckBox(stopGroup);
        noBackground->setGeometry(10, 25, 100, 20);
        caption(noBackground, "STRING_NoBackground");
        noBackgroundChecks << noBackground;
        connect(noBackground, &QCheckBox::clicked, this, &QSettingsDialog::videoNobackground);
    }

    // One set of colour buttons, recoloured at every opening.
    auto *colourGroup = new QGroupBox(dialog);
    colourGroup->setGeometry(layout.colourGroup);
    caption(colourGroup, "STRING_ColorSet");
    for (int j = 0; j < 8; ++j) {
        auto *b = new QColorBtn(m_pens.Palette()[size_t(j)], j, colourGroup);
        b->setGeometry(10 + 40 * j, 25, 30, 20);
        connect(b, &QColorBtn::clicked, this, &QSettingsDialog::setBtnColorSlot);
        colorButtons[size_t(j)] = b;
    }

    auto *ocrGroup = new QGroupBox(dialog);
    ocrGroup->setGeometry(layout.ocrGroup);
    caption(ocrGroup, "STRING_LanguageSupport");
    // Bit i of this answer belongs to the same language as bit i of the mask and entry i of
    // kOcrLanguages.
    const int installed = ovrGetInstalledOcrLanguages();
    for (int i = 0; i < 12; ++i) {
        auto *c = new QCheckBox(ocrGroup); // placed by FitOcrLanguageColumns
        caption(c, kOcrLanguages[i]);
        // A language without its recognition data cannot be chosen; the tip says why.
        if (!(installed & (1 << i))) {
            c->setEnabled(false);
            c->setToolTip(GetLangString(QLatin1String(kOcrLanguages[i])) + u' '
                          + GetLangString(QStringLiteral("STRING_OcrDataMissing")));
        }
        connect(c, &QCheckBox::clicked, this, &QSettingsDialog::OCRLanguageSupport);
        ocrLanguageChecks << c;
    }

    auto *compressionGroup = new QGroupBox(dialog);
    compressionGroup->setGeometry(layout.compressionGroup);
    caption(compressionGroup, "STRING_VideoRatio");
    for (int i = 0; i < 5; ++i) {
        auto *r = new QRadioButton(compressionGroup);
        r->setGeometry(10 + 68 * i, 25, 68, 20);
        caption(r, kCompressions[i]);
        connect(r, &QRadioButton::clicked, this, &QSettingsDialog::CompressModeChange);
        compressionRadios << r;
    }

    const int audioCount = int(audioDevices.size());
    if (audioCount > 0) {
        auto *audioGroup = new QGroupBox(dialog);
        // Title row 25, one row of 20 for each device and one for the None button, 10 below: two
        // devices give 25 + 60 + 10 = 95, the same as 20 * 2 + 55.
        audioGroup->setGeometry(QRect(layout.audioGroup, QSize(340, 20 * audioCount + 55)));
        caption(audioGroup, "STRING_SelectAudioDev");
        for (int i = 0; i < audioCount; ++i) {
            auto *r = new QRadioButton(audioDevices[i], audioGroup);
            r->setGeometry(10, 25 + 20 * i, 320, 20);
            connect(r, &QRadioButton::clicked, this, &QSettingsDialog::AudioRadioChange);
            audioRadios << r;
        }
        // Has to be added last: Refresh and AudioRadioChange take the final radio as the choice of
        // no device.
        auto *none = new QRadioButton(audioGroup);
        none->setGeometry(10, 25 + 20 * audioCount, 320, 20);
        caption(none, "STRING_None");
        connect(none, &QRadioButton::clicked, this, &QSettingsDialog::AudioRadioChange);
        audioRadios << none;
    }

    m_formatCombo = new QComboBox(formatGroup);
    m_formatCombo->setGeometry(layout.formatCombo);
    for (const QString &name : BuildTraits::current().imageFormats)
        m_formatCombo->addItem(name);
    m_folderEdit = new QLineEdit(folderGroup);
    m_folderEdit->setGeometry(10, 30, 278, 30);
    auto *browse = new QPushButton(folderGroup);
    browse->setGeometry(288, 30, 50, 30);
    caption(browse, "STRING_Brown");
    // Connected after the formats are added, since the first item added to an empty combo box
    // becomes current and emits currentIndexChanged; an earlier connection would overwrite the
    // stored format with 0.
    connect(m_formatCombo, &QComboBox::currentIndexChanged, this, &QSettingsDialog::setImageFormat);
    connect(browse, &QPushButton::clicked, this, &QSettingsDialog::setSnapFolder);

    dialog->setFixedSize(400, audioCount > 0 ? 535 + 20 * audioCount : 515);
    dialog->setWindowFlags(Qt::WindowStaysOnTopHint);
    const QRect screen = GetScreenRect();
    dialog->move(screen.width() / 2, screen.height() / 2 - 200);
    // That corner leaves the dialog's foot over the bottom bar on common screens.
    new BoxPlacement(dialog);
}

// The check boxes and radios write on clicked, which setChecked does not emit, so setting them
// here stores nothing. The format box does emit when its index changes, and setImageFormat then
// writes back the index it was just given.
void QSettingsDialog::Refresh()
{
    setWindowTitle(GetLangString(QStringLiteral("STRING_Setting")));
    for (const auto &[widget, key] : m_settingsCaptions) {
        const QString text = GetLangString(key);
        if (auto *group = qobject_cast<QGroupBox *>(widget))
            group->setTitle(text);
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            button->setText(text);
        else if (auto *label = qobject_cast<QLabel *>(widget))
            label->setText(text);
    }
    // After the captions, because the columns are measured from the size hints of the translated
    // texts.
    FitOcrLanguageColumns();
    m_formatCombo->setCurrentIndex(m_values.imageFormat);
    m_folderEdit->setText(m_settings.picturePath);
    for (size_t j = 0; j < colorButtons.size(); ++j) {
        colorButtons[j]->SetColor(m_pens.Palette()[j]);
        colorButtons[j]->update();
    }
    // The buttons show what is stored, whatever was clicked before.
    for (int i = 0; i < compressionRadios.size(); ++i)
        compressionRadios[i]->setChecked(i == m_values.compression);
    if (!audioRadios.isEmpty()) {
        // The last radio is None, so two devices make three radios. A stored -1, or a 5 from a
        // time with more devices, falls outside 0 to 1 and picks radio 2, None.
        const int devices = int(audioRadios.size()) - 1;
        const int sel = m_settings.audioSel;
        const int chosen = sel >= 0 && sel < devices ? sel : devices;
        audioRadios[chosen]->setChecked(true);
    }
    const int mask = m_values.ocrLanguageMask.load();
    for (int i = 0; i < ocrLanguageChecks.size(); ++i)
        ocrLanguageChecks[i]->setChecked((mask >> i) & 1);
    for (QCheckBox *c : noBackgroundChecks)
        c->setChecked(m_values.noBackground.load());
    if (m_scanTipCheck)
        m_scanTipCheck->setChecked(m_values.scanTip);
}

void QSettingsDialog::FitOcrLanguageColumns()
{
    if (ocrLanguageChecks.isEmpty())
        return;
    // Three columns, each at least as wide as the design's boxes and as wide as its longest
    // caption, so no language name is cut; the group and the dialog widen only when the
    // captions need it.
    constexpr int kColumns = 3, kDesignBox = 100, kGap = 10;
    int widths[kColumns] = {kDesignBox, kDesignBox, kDesignBox};
    for (int i = 0; i < ocrLanguageChecks.size(); ++i)
        widths[i % kColumns] = std::max(widths[i % kColumns], ocrLanguageChecks[i]->sizeHint().width());
    int lefts[kColumns];
    int x = kGap;
    for (int c = 0; c < kColumns; ++c) {
        lefts[c] = x;
        // After the last column x is the width the group needs, gap included: 10 + 3 * (100 + 10)
        // = 340 with the design's boxes.
        x += widths[c] + kGap;
    }
    for (int i = 0; i < ocrLanguageChecks.size(); ++i)
        ocrLanguageChecks[i]->setGeometry(lefts[i % kColumns], 25 + 25 * (i / kColumns), widths[i % kColumns], 20);
    QWidget *group = ocrLanguageChecks[0]->parentWidget();
    const QRect design = BuildTraits::current().settingsDialog.ocrGroup;
    group->resize(std::max(design.width(), x), group->height());
    // QRect::right() is left + width - 1, hence the + 1; adding the left margin leaves the same
    // space on the right. A group at 30 with width 400 gives 430 + 30 = 460.
    const int dialogWidth = std::max(400, group->geometry().right() + 1 + design.left());
    setFixedSize(dialogWidth, height());
}

void QSettingsDialog::setImageFormat()
{
    if (m_formatCombo && m_formatCombo->currentIndex() >= 0)
        m_values.imageFormat = m_formatCombo->currentIndex();
}

void QSettingsDialog::setSnapFolder()
{
    QInitFileSetting &w = m_settings;
    const QString old = w.picturePath;
    // Above this dialog (it stays on top and is modal: a picker under it could not be
    // reached), opened in the folder the setting holds, made when missing.
    const QString start = QDir::cleanPath(old);
    MakeFolderPath(start);
    const QString chosen = UiServices::instance().getExistingDirectory(this, old, start, QFileDialog::ShowDirsOnly);
    // An empty answer is a cancelled picker: no setting changes, and the field goes back to the
    // stored path.
    if (chosen.isEmpty()) {
        if (m_folderEdit)
            m_folderEdit->setText(old);
        return;
    }
    w.picturePath = chosen;
    if (m_folderEdit)
        m_folderEdit->setText(chosen);
    w.saveFolderMirror = w.picturePath;
    if (BuildTraits::current().settingsDialog.folderAlsoCapturePath)
        w.capturePath = w.picturePath;
    if (!QDir(w.saveFolderMirror).exists())
        QDir().mkdir(w.saveFolderMirror);
    m_values.saveFolder = w.picturePath;
    // Called last, when the settings and m_values.saveFolder already hold the new path, so the
    // listener finds it in both.
    if (m_folderChosen)
        m_folderChosen();
}

void QSettingsDialog::setBtnColorSlot(int index)
{
    if (index < 0 || index >= PenStore::kPaletteSize)
        return;
    QWidget *parent = BuildTraits::current().settingsDialog.colourDialogOnSettings ? this : nullptr;
    const QColor c = UiServices::instance().getColor(m_pens.Palette()[size_t(index)], parent, QString(), {});
    // Cancelling the colour dialog yields an invalid colour; palette and button keep the old one.
    if (!c.isValid())
        return;
    m_pens.SetPaletteColor(index, c);
    if (QColorBtn *b = colorButtons[size_t(index)]) {
        b->SetColor(c);
        b->update();
    }
}

void QSettingsDialog::videoNobackground()
{
    if (auto *c = qobject_cast<QCheckBox *>(sender()))
        m_values.noBackground = c->isChecked();
}

void QSettingsDialog::scantipyesorno()
{
    if (m_scanTipCheck)
        m_values.scanTip = m_scanTipCheck->isChecked();
}

void QSettingsDialog::OCRLanguageSupport()
{
    const int i = IndexOfSender(ocrLanguageChecks, sender());
    if (i < 0)
        return;
    // With mask 5, bits 0 and 2 set, unticking box 2 gives 5 & ~4 = 1 and ticking box 1 gives 5 |
    // 2 = 7. The other languages' bits stay as they are.
    const int bit = 1 << i;
    const int mask = m_values.ocrLanguageMask.load();
    m_values.ocrLanguageMask = ocrLanguageChecks[i]->isChecked() ? (mask | bit) : (mask & ~bit);
    // The recognizer for the new choice loads in the background from now on.
    ovrSetOcrLanguage(m_values.ocrLanguageMask.load());
}

void QSettingsDialog::CompressModeChange()
{
    // A call without a listed sender has the index -1, which becomes 0, so the stored value
    // remains a usable radio position.
    m_values.compression = std::max(0, IndexOfSender(compressionRadios, sender()));
}

void QSettingsDialog::AudioRadioChange()
{
    // With two devices the radios are 0, 1 and None at 2: the first two store their position, None
    // stores -1, which Refresh maps back to the last radio. A call without a listed sender stores
    // 0, the first device.
    const int i = IndexOfSender(audioRadios, sender());
    if (i < 0)
        m_settings.audioSel = 0;
    else
        m_settings.audioSel = i == audioRadios.size() - 1 ? -1 : i;
}
