// Lumaro.ini bytes from outside, loaded into the settings record and written back.
#include "FuzzSupport.h"
#include "QInitFileSetting.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QuietMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const CpuBudget budget(kInputCpuSeconds);
    // A new name each time: QSettings caches a file by name, size and time.
    static unsigned counter = 0;
    const QString path = WriteInput(QStringLiteral("%1/Lumaro.ini").arg(++counter), data, size);
    if (path.isEmpty())
        return 0;
    {
        QInitFileSetting settings(path, QFileInfo(path).dir().filePath(QStringLiteral("work")));
        if (settings.jpegquanlity < 1 || settings.jpegquanlity > 100 || settings.location < 0 || settings.location > 3
            || settings.videoSize < 0 || settings.videoSize > 255)
            __builtin_trap(); // out of the ranges the reader promises
    }
    QFileInfo(path).dir().removeRecursively();
    return 0;
}
