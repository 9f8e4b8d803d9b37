// C entry points of text recognition.
#include "ovr.h"

#include "OcrLanguages.h"
#include "OcrService.h"
#include "ovrtest.h"

extern "C" {

int ovrInitOcr(void)
{
    return OcrService::instance().init();
}

int ovrDeinitOcr(void)
{
    return OcrService::instance().deinit();
}

int ovrSetOcrLanguage(int mask)
{
    return OcrService::instance().setLanguageMask(mask);
}

int ovrGetInstalledOcrLanguages(void)
{
    // Looks in the data folder directly, without going through OcrService.
    return OcrLanguages::installed(OcrLanguages::dataFolder());
}

// The mode is ignored, so every value acts alike.
int ovrDiscernOcr(int, CamImage img, const int rect[4], OvrOcrCallback cb, void *user)
{
    return OcrService::instance().discern(img, rect, cb, user);
}

// The page number is ignored: any value asks for the same text.
int ovrGetOcrPlainText(int, char16_t *buf, int capacity)
{
    return OcrService::instance().plainText(buf, capacity);
}

// The flags have no effect; the path alone is passed on.
int ovrSaveOcr(const char *path, int)
{
    return OcrService::instance().save(path);
}

int ovrTestRecognizerLoads(int timeoutMs, int *ready)
{
    // The service reports through a bool, turned below into the C interface's 0 or 1. It starts
    // false, and ready may be null when the caller wants just the count.
    bool done = false;
    const int loads = OcrService::instance().recognizerLoads(timeoutMs, &done);
    if (ready)
        *ready = done ? 1 : 0;
    return loads;
}

int ovrTestRecognizers(void)
{
    return OcrService::instance().recognizers();
}

void ovrTestOnRecognizerLoaded(void (*hook)(void *), void *user)
{
    OcrService::instance().setLoadedHook(hook, user);
}

} // extern "C"
