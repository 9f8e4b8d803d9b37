// The OCR progress and result, barcodes read from the live picture of a demo camera, and
// the desktop capture.
#include "FailureTexts.h"
#include "FakeUiServices.h"
#include "FullDisk.h"
#include "CommandIds.h"
#include "EventWait.h"
#include "LangPackage.h"
#include "MainWindowFixture.h"
#include "OvInterface.h"
#include "QAboutDialog.h"
#include "QSettingsDialog.h"
#include "QSnapTipWidget.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "ShellOpen.h"
#include "ovtest.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QProgressDialog>
#include <QScreen>
#include <QCheckBox>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace {

// Tests that need an OvInterface, whose life the fixture keeps: it is made after the base's SetUp
// and released after the base's TearDown. Links the program opens are collected in opened and
// reach no browser.
class RecognitionCommands : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ov = std::make_unique<OvInterface>();
        // Answering true tells the program that the link was opened. The handler holds this
        // fixture's address, so TearDown must remove it before the fixture goes.
        ShellOpen::SetHandler([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        ShellOpen::SetHandler(nullptr);
        // Drops the picture this test gave the camera. The plain-text test relies on the camera
        // filming its own demo page.
        ovTestSetDemoPicture(nullptr);
        MainWindowFixture::TearDown();
        ov.reset();
    }
    Quorvel &MakeShown()
    {
        Quorvel &w = Make();
        w.setGeometry(0, 0, 1024, 768);
        w.show();
        return w;
    }
    QVideoShowWidget *live() { return window->Pages()->videoPage->GetVideoShow(); }
    // Waits until the live view has shown a few frames of what the camera films now.
    bool freshFrames()
    {
        // Frames already under way may still show the former picture, so at least four more must
        // be shown before a test trusts the view. False means that they did not come in time.
        const int before = live()->FrameCount();
        return waitFor([&] { return live()->FrameCount() > before + 3; });
    }
    // A 16:9 picture with the QR code of text in its middle, as a file for the demo camera.
    QString codePicture(const QString &text)
    {
        QImage img(1600, 900, QImage::Format_RGB888);
        img.fill(Qt::white);
        if (!text.isEmpty()) {
            // A size of 0 by 0 asks for one pixel per module, with a margin of 4 around the code,
            // so that the drawing below can pick a whole-number scale.
            const auto m = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                               .setEncoding(ZXing::CharacterSet::UTF8)
                               .setMargin(4)
                               .encode(text.toStdWString(), 0, 0);
            // Whole pixels per module keep the edges sharp. A matrix 37 wide gives a scale of 16
            // and a code 592 wide, which starts at (504, 154).
            const int scale = 600 / m.width();
            QPainter p(&img);
            const QPoint o((1600 - m.width() * scale) / 2, (900 - m.height() * scale) / 2);
            for (int y = 0; y < m.height(); ++y)
                for (int x = 0; x < m.width(); ++x)
                    if (m.get(x, y))
                        p.fillRect(o.x() + x * scale, o.y() + y * scale, scale, scale, Qt::black);
        }
        // The counter gives each picture a file of its own, so a new one never overwrites a file
        // the camera may still be using. The printed pages share the counter.
        const QString path = program.filePath(QStringLiteral("code%1.png").arg(++m_pictures));
        img.save(path);
        return path;
    }
    // Empty when no box is up, so a missing box fails a text comparison and does not crash the
    // test.
    QString boxText() const { return window->DeviceMessageBox() ? window->DeviceMessageBox()->GetText() : QString(); }
    // A printed line (none for empty text) on white paper, as a picture file.
    QString pagePicture(const QString &text)
    {
        QImage page(900, 300, QImage::Format_RGB888);
        page.fill(Qt::white);
        QPainter p(&page);
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(64);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(page.rect(), Qt::AlignCenter, text);
        // Painting is ended before the image is saved, so the file holds the finished line.
        p.end();
        const QString path = program.filePath(QStringLiteral("page%1.png").arg(++m_pictures));
        page.save(path);
        return path;
    }
    // Recognises picture into out and waits for the one message that ends the run.
    QString recognise(const QString &picture, const QString &out)
    {
        // The run goes on after RecognizeFile returns. The count taken before it lets the wait
        // tell this run's message from earlier ones; after a minute without one the text returned
        // matches no expected message.
        const size_t before = ui.callsOf(FakeUiServices::Kind::Message).size();
        ov->RecognizeFile(out, picture, false, QRect());
        if (!waitFor([&] { return ui.callsOf(FakeUiServices::Kind::Message).size() > before; }, 60000))
            return QStringLiteral("no message");
        return ui.callsOf(FakeUiServices::Kind::Message).back().text;
    }

    FakeUiServices ui;
    QList<QUrl> opened;
    int m_pictures = 0;
};

// Says that opening the barcode failed because it is not a web link.
const QString kNotALink = QString::fromUtf8("打开条码失败，条码不是网页链接！");

TEST_F(RecognitionCommands, AWebLinkIsOpenedOnceAndCopied)
{
    MakeShown();
    // The picture is set first and fresh frames awaited after it; otherwise slot_barcode could
    // read the page filmed before.
    ASSERT_EQ(ovTestSetDemoPicture(codePicture(QStringLiteral("https://example.org/lesson?id=7")).toUtf8()), 0);
    ASSERT_TRUE(freshFrames());
    window->slot_barcode();
    // The whole list is compared, so a link opened twice fails as well as one not opened.
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/lesson?id=7"))}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://example.org/lesson?id=7"));
    EXPECT_EQ(window->DeviceMessageBox(), nullptr);
    // The screen grab with the teacher's marks is gone once the code is read.
    EXPECT_FALSE(QFile::exists(QDir(ProgramPaths::DataFolder()).filePath(QStringLiteral("2222.jpg"))));
}

TEST_F(RecognitionCommands, AnythingButAWebLinkIsCopiedAndReportedNotOpened)
{
    MakeShown();
    // The demo page's own code holds plain text.
    ASSERT_TRUE(freshFrames());
    window->slot_barcode();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("LUMARO DEMO PAGE")))
        << QGuiApplication::clipboard()->text().toStdString();
    EXPECT_EQ(boxText(), kNotALink);

    // Both texts have the form of a link but not of a web page: a local file and a script. They
    // may be copied, but must not reach the handler.
    for (const char *text : {"file:///etc/passwd", "javascript:alert(1)"}) {
        ASSERT_EQ(ovTestSetDemoPicture(codePicture(QString::fromLatin1(text)).toUtf8()), 0);
        ASSERT_TRUE(freshFrames());
        // Followed by its own deletion: a new box may take the old one's address.
        const QPointer<QAboutDialog> before = window->DeviceMessageBox();
        window->slot_barcode();
        EXPECT_TRUE(opened.isEmpty()) << text;
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1(text));
        // The old box must be deleted during the call and a new one be up. The first round
        // replaces the box that the demo page's code brought up.
        EXPECT_TRUE(before.isNull() && window->DeviceMessageBox()) << "a new box replaces the old";
        EXPECT_EQ(boxText(), kNotALink);
    }
}

TEST_F(RecognitionCommands, ALongCodeIsCopiedWhole)
{
    MakeShown();
    // 20 characters and 150 more make 170, long enough to show a text cut short on its way to the
    // clipboard or the browser.
    const QString longText = QStringLiteral("https://example.org/") + QString(150, QLatin1Char('a'));
    ASSERT_EQ(ovTestSetDemoPicture(codePicture(longText).toUtf8()), 0);
    ASSERT_TRUE(freshFrames());
    window->slot_barcode();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), longText);
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(longText)}));
}

TEST_F(RecognitionCommands, NoCodeIsReportedAfterTwoAttempts)
{
    MakeShown();
    // An empty text leaves the page white, so there is no code to find.
    ASSERT_EQ(ovTestSetDemoPicture(codePicture(QString()).toUtf8()), 0);
    ASSERT_TRUE(freshFrames());
    window->slot_barcode();
    EXPECT_EQ(boxText(), QString::fromUtf8("识别条码失败，请重试！"));
    // Pauses are added up by the fake services. Two attempts make 600 ms; one would leave 300 and
    // a third 900.
    EXPECT_EQ(ui.totalSlept(), std::chrono::milliseconds(600)) << "200 + 100 ms per attempt";
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(RecognitionCommands, ProgressShowsFromZeroAndLateReportsStayHidden)
{
    Quorvel &w = Make();
    QProgressDialog *dlg = w.OcrProgress();
    // The run's first report brings up the dialog at 0 although it says 40; the second report's 55
    // is shown as it is.
    emit ov->SetOcrValueTimer(2, 40);
    QApplication::processEvents();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->value(), 0) << "the first report of a run shows 0";
    EXPECT_EQ(ov->GetOcrDialogShown(), 1);
    emit ov->SetOcrValueTimer(2, 55);
    QApplication::processEvents();
    EXPECT_EQ(dlg->value(), 55);

    // A finish with -1 must hide the dialog, clear the shown flag and give one failure message.
    emit ov->OnSaveOcrFished(-1);
    QApplication::processEvents();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(ov->GetOcrDialogShown(), 0);
    const QString failed = GetLangString(QStringLiteral("STRING_OCR")) + GetLangString(QStringLiteral("STRING_Error"));
    ASSERT_EQ(ui.callsOf(FakeUiServices::Kind::Message).size(), 1u);
    EXPECT_EQ(ui.callsOf(FakeUiServices::Kind::Message)[0].text, failed);

    // A report that was still under way when the run finished must not bring the dialog back.
    emit ov->SetOcrValueTimer(2, 60);
    QApplication::processEvents();
    // The condition never holds, so this just runs the event loop up to the limit, time enough for
    // a dialog shown late to appear.
    waitFor([] { return false; }, 100);
    EXPECT_FALSE(dlg->isVisible()) << "a report after the finish";

    // A finish whose result cannot be saved is an error, not the path message.
    emit ov->OnSaveOcrFished(0);
    QApplication::processEvents();
    ASSERT_EQ(ui.callsOf(FakeUiServices::Kind::Message).size(), 2u);
    EXPECT_EQ(ui.callsOf(FakeUiServices::Kind::Message)[1].text, failed);
}

TEST_F(RecognitionCommands, AMissingLanguageIsToldOnceAndCannotBeChosen)
{
    QTemporaryDir data; // English only
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/tesseract-ocr/5/tessdata/eng.traineddata"),
                            data.filePath(QStringLiteral("eng.traineddata"))));
    // Tesseract looks for its language data in this folder. It is set before the window is made
    // and kept until the settings dialog has been opened, since the dialog's checks depend on it
    // too.
    qputenv("TESSDATA_PREFIX", QFile::encodeName(data.path()));
    Quorvel &w = Make();
    // Three languages are chosen, and only the first has its data here. The message must name the
    // other two.
    w.EditValues().ocrLanguageMask = 1 | 2 | 4;
    const QString failed = GetLangString(QStringLiteral("STRING_OCR")) + GetLangString(QStringLiteral("STRING_Error"));
    // Two failed runs give three messages: the first run tells of the missing languages and then
    // of the failure, the second of the failure alone.
    for (int run = 0; run < 2; ++run) {
        emit ov->OnSaveOcrFished(-1);
        QApplication::processEvents();
    }
    w.SetPath(); // opens the settings dialog
    qunsetenv("TESSDATA_PREFIX");
    const auto messages = ui.callsOf(FakeUiServices::Kind::Message);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].text, GetLangString(QStringLiteral("STRING_Simplified")) + QStringLiteral(", ")
                                    + GetLangString(QStringLiteral("STRING_Traditional")) + u' '
                                    + GetLangString(QStringLiteral("STRING_OcrDataMissing")));
    EXPECT_EQ(messages[1].text, failed);
    EXPECT_EQ(messages[2].text, failed) << "told once, not on every run";
    ASSERT_EQ(w.GetSettingsDialog()->OcrLanguageChecks().size(), 12);
    // The first check has its data and can be chosen. The second has none and is disabled, and the
    // third's tool tip must not be empty.
    EXPECT_TRUE(w.GetSettingsDialog()->OcrLanguageChecks()[0]->isEnabled());
    EXPECT_FALSE(w.GetSettingsDialog()->OcrLanguageChecks()[1]->isEnabled());
    EXPECT_FALSE(w.GetSettingsDialog()->OcrLanguageChecks()[2]->toolTip().isEmpty());
}

TEST_F(RecognitionCommands, ARealRunEndsWithThePathOfItsDocument)
{
    Quorvel &w = Make();
    const QString out = program.filePath(QStringLiteral("page.txt"));
    w.EditValues().ocrLanguageMask = 1;
    // The message has to end with the very path that was asked for, so the user can find the
    // document.
    EXPECT_EQ(recognise(pagePicture(QStringLiteral("HELLO CLASS")), out),
              GetLangString(QStringLiteral("STRING_OCRPath")) + out);
    EXPECT_FALSE(w.OcrProgress()->isVisible());
    QFile text(out);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // One word is enough: the test is about the run and its file, not about how exactly the line
    // is recognised.
    EXPECT_TRUE(text.readAll().contains("HELLO"));
}

// A run that ends well but leaves no document says why, and nothing is written.
TEST_F(RecognitionCommands, ARunWithoutADocumentSaysWhy)
{
    Quorvel &w = Make();
    w.EditValues().ocrLanguageMask = 1;
    const QString words = pagePicture(QStringLiteral("HELLO CLASS")), blank = pagePicture(QString());
    const QString docs = program.filePath(QStringLiteral("docs"));
    ASSERT_TRUE(QDir().mkpath(docs));
    // Each case gives a picture, a path and the message expected. In the last one the folder named
    // gone is never made, so saving fails there and the message names the document's path.
    const struct {
        const char *what;
        QString picture, out;
        bool fullDisk;
        QString said;
    } cases[] = {
        {"no text, as text", blank, docs + "/blank.txt", false, GetLangString(QStringLiteral("STRING_OcrNoText"))},
        {"no text, as PDF", blank, docs + "/blank.pdf", false, GetLangString(QStringLiteral("STRING_OcrNoText"))},
        {"full disk", words, docs + "/page.docx", true, OcrDiskFullText(docs)},
        {"folder gone", words, docs + "/gone/page.txt", false, OcrCannotSaveText(docs + "/gone/page.txt")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The optional limits the full disk to its own case: it is set up just before the run and
        // lifted right after it, before the folder is looked at.
        std::optional<FullDisk> full;
        if (c.fullDisk) {
            full.emplace();
            ASSERT_TRUE(full->active());
        }
        EXPECT_EQ(recognise(c.picture, c.out), c.said);
        full.reset();
        EXPECT_FALSE(QFileInfo::exists(c.out));
    }
    // Hidden entries are listed as well, so a scratch file whose name starts with a dot would be
    // found.
    EXPECT_TRUE(QDir(docs).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        << "no document and no scratch file is left";
}

TEST_F(RecognitionCommands, DesktopCaptureSavesTheGrabAndShowsTheTip)
{
    Quorvel &w = MakeShown();
    w.EditValues().imageFormat = 2; // PNG: the file's format follows its name
    w.slot_scan2();
    const QString saved = w.LastSavedFileName();
    ASSERT_TRUE(saved.endsWith(QStringLiteral(".PNG"))) << saved.toStdString();
    QImage picture;
    ASSERT_TRUE(picture.load(saved, "PNG"));
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // The grab is smaller than the screen by a fixed amount: a screen of 1024 by 768 gives a
    // picture of 836 by 665.
    EXPECT_EQ(picture.size(), screen - QSize(188, 103));
    ASSERT_NE(w.Pages()->videoPage->GetSnapTip(), nullptr);
    EXPECT_TRUE(w.Pages()->videoPage->GetSnapTip()->isVisible());
}

TEST_F(RecognitionCommands, ADesktopCaptureThatCannotBeSavedNamesTheFolderAndShowsNoTip)
{
    Quorvel &w = MakeShown();
    // A folder that is missing under a plain file cannot be made: nothing can be written there.
    const QString blocker = program.filePath(QStringLiteral("not a folder"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    w.picturePath = blocker + QStringLiteral("/pictures");
    w.slot_scan2();
    const auto messages = ui.callsOf(FakeUiServices::Kind::Message);
    // One message and no more: a failed save must not be reported twice.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(messages[0].text, GetLangString(QStringLiteral("STRING_SnapshotCannotSave")).arg(w.picturePath));
    // The tip offers links to the saved file, so it must not appear when there is none.
    EXPECT_EQ(w.Pages()->videoPage->GetSnapTip(), nullptr);
}

// A camera slower than a blocked wait would allow (a busy machine, a dim room): the press waits
// for the next picture without holding the window, and the document's name is asked for as
// soon as it comes.
TEST_F(RecognitionCommands, ARecognitionPressWaitsForASlowCamerasNextPicture)
{
    // The camera sends only the frames the test asks for, from its first on.
    const CamDevice camera = ov->GetMainDevice();
    // Manual delivery starts before the window is made, so the view never gets a frame the test
    // did not ask for.
    ASSERT_EQ(ovTestSetManualDelivery(camera, 1), 0);
    Quorvel &w = MakeShown();
    ASSERT_EQ(ovTestDeliverFrames(camera, 4, ScaledMs(10000)), 4);
    // All four frames must have been shown before the press. One still on its way would count as
    // the next picture and end the wait too early.
    ASSERT_TRUE(waitFor([&] { return live()->FrameCount() >= 4; }));
    // Forgets the calls made so far, so whatever turns up from here on comes from the press.
    ui.calls.clear();
    w.Pages()->videoPage->HandleBtnInd(CommandIds::Ocr);
    // Seconds without a frame: nothing is asked, nothing is said, the window goes on.
    EXPECT_FALSE(waitFor([&] { return !ui.calls.empty(); }, 4000))
        << (ui.calls.empty() ? std::string() : ui.calls.front().text.toStdString());
    // This one frame is what the press was waiting for; the request for a file name must follow
    // it.
    EXPECT_EQ(ovTestDeliverFrames(camera, 1, ScaledMs(10000)), 1);
    EXPECT_TRUE(waitFor([&] { return !ui.callsOf(FakeUiServices::Kind::SaveFile).empty(); }))
        << "the picture came and nothing followed";
    // The long wait must not have been reported as a failure, even after the picture came.
    EXPECT_TRUE(ui.callsOf(FakeUiServices::Kind::Message).empty());
    ovTestSetManualDelivery(camera, 0);
}

} // namespace
