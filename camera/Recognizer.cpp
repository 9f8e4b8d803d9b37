#include "Recognizer.h"

#include "CamImageHolder.h"
#include "HostUse.h"
#include "LocalFileName.h"
#include "OvHost.h"

#include <QFile>

Recognizer::Recognizer(HostPort &host, ScratchPicture &scratch)
    : m_host(host)
    , m_scratch(scratch)
{
}

void Recognizer::Recognize(const QString &outPath, const QString &imagePath, bool crop, QRect rect)
{
    Run(outPath, true, imagePath, crop, rect);
}

void Recognizer::RecognizeAhead(const QString &imagePath, bool crop, QRect rect)
{
    Run(QString(), false, imagePath, crop, rect);
}

void Recognizer::Run(const QString &outPath, bool named, const QString &imagePath, bool crop, QRect rect)
{
    const QByteArray image = LocalFileName::encode(imagePath);
    // A request refused while a run is on leaves that run's file as it was asked for.
    if (m_running.exchange(true)) {
        ovWriteInfo(2, "recognition already running: %s not started", image.constData());
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_outPath = outPath;
        m_named = named;
        m_dropped = false;
        m_endedUnheard.reset();
    }
    // A capture just written is its file's pixels: decoding them again would only cost time.
    CamImageHolder picture = m_scratch.Take(imagePath);
    if (!picture)
        picture.reset(ovLoadImage(image.constData(), 0));
    Start(picture.get(), crop, rect);
}

void Recognizer::ProgressCallback(int type, int value, void *user)
{
    static_cast<Recognizer *>(user)->Progress(type, value);
}

void Recognizer::Start(CamImage image, bool crop, QRect rect)
{
    int mask = 0;
    {
        HostUse host(m_host);
        if (host)
            mask = host->ocrLanguageMask();
    }
    ovrSetOcrLanguage(mask);
    const int r[4] = {rect.x(), rect.y(), rect.width(), rect.height()};
    // The library copies the picture, so the caller goes on at once.
    if (ovrDiscernOcr(1, image, crop ? r : nullptr, &Recognizer::ProgressCallback, this) != 0) {
        // Nothing will report back: the run ends here as a failure.
        End(-1);
    }
}

void Recognizer::End(int result)
{
    bool named = false;
    {
        std::lock_guard lock(m_mutex);
        if (!m_named && !m_dropped) {
            // Told when the document is named.
            m_endedUnheard = result;
            return;
        }
        named = m_named;
        m_dropped = false;
    }
    m_running.store(false);
    if (named)
        emit Finished(result);
}

void Recognizer::Name(const QString &outPath)
{
    std::optional<int> ended;
    {
        std::lock_guard lock(m_mutex);
        if (!m_running.load() || m_named || m_dropped)
            return;
        m_outPath = outPath;
        m_named = true;
        ended.swap(m_endedUnheard);
    }
    // Still running: its next percentage shows the progress, its end is told.
    if (ended) {
        m_running.store(false);
        emit Finished(*ended);
    }
}

void Recognizer::Drop()
{
    std::optional<int> ended;
    {
        std::lock_guard lock(m_mutex);
        if (!m_running.load() || m_named || m_dropped)
            return;
        ended.swap(m_endedUnheard);
        // Still running: its end frees the recognizer without a report.
        m_dropped = !ended;
    }
    if (ended)
        m_running.store(false);
}

void Recognizer::Progress(int type, int value)
{
    if (type == 2) {
        bool named = false;
        {
            std::lock_guard lock(m_mutex);
            named = m_named;
        }
        if (m_lastPercent.exchange(value) != value && named)
            emit PercentChanged(2, value);
    } else if (type == 1) {
        End(value);
    }
}

QString Recognizer::OutputPath() const
{
    std::lock_guard lock(m_mutex);
    return m_outPath;
}

OcrSaveOutcome Recognizer::SaveResult()
{
    const QString path = OutputPath();
    if (path.isEmpty()) {
        ovWriteInfo(2, "recognised document without a file name not saved");
        return OcrSaveOutcome::NotWritten;
    }
    // The library logs the cause of a failure.
    const int saved = ovrSaveOcr(QFile::encodeName(path).constData(), 0);
    ovWriteStage("document written");
    switch (saved) {
    case 0:
        return OcrSaveOutcome::Saved;
    case -2:
        return OcrSaveOutcome::DiskFull;
    case -3:
        return OcrSaveOutcome::NoText;
    default:
        return OcrSaveOutcome::NotWritten;
    }
}
