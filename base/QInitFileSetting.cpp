#include "QInitFileSetting.h"

#include "FileHelpers.h"
#include "ProgramPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QtDebug>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace {

using L = IniKey::Load;
using S = IniKey::Save;
using Q = QInitFileSetting;

IniKey text(const char *key, QString Q::*field, const char *def, L load = L::Plain, S save = S::Plain,
            const char *fallback = nullptr)
{
    return IniKey{key, field, nullptr, def, 0, load, save, fallback};
}

IniKey number(const char *key, int Q::*field, int def, L load = L::Plain)
{
    return IniKey{key, nullptr, field, nullptr, def, load, S::Plain, nullptr};
}

// Far above what the program's keys take; a larger file is no settings file of ours.
constexpr qint64 kMaxIniBytes = 1024 * 1024;
// Only the user may read the file, whatever it held before.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

const char *const webPrefix = "http://www.";
const char *const mailPlaceholder = "name@example.com";

// Both programs' keys, in the order they are written. Lumaro_wifi takes every one that
// isUsbCameraKey does not drop. The rows here keep the first keys' rule for a key missing from
// a file; a key added to the table takes an IniKey::AddedText or IniKey::AddedNumber row.
const std::vector<IniKey> usbKeys = {
    text("/Capture/Path", &Q::capturePath, nullptr, L::ExistingFolder),
    number("/Capture/Format", &Q::captureFormat, 0),
    number("/Capture/AudioSel", &Q::audioSel, 0, L::DeviceIndex),
    text("/Picture/Path", &Q::picturePath, nullptr, L::ExistingFolder),
    number("/Picture/Format", &Q::pictureFormat, 0, L::ForcedOne),
    text("/Picture/faxwebsite", &Q::faxwebsite, webPrefix, L::NonEmpty, S::Plain, webPrefix),
    text("/Picture/emailaddress", &Q::emailaddress, mailPlaceholder, L::NonEmpty, S::Plain, mailPlaceholder),
    text("/Picture/temppath", &Q::temppath, ""),
    text("/Picture/imagename", &Q::imagename, "", L::NonEmpty, S::Plain, "Resim"),
    text("/Capture/name", &Q::captureName, "", L::NonEmpty, S::Plain, "Video"),
    number("/Picture/jpegquanlity", &Q::jpegquanlity, 75, L::Quality),
    text("/Picture/m_whiteboardfile", &Q::m_whiteboardfile, "0", L::Plain, S::AsInteger),
    text("/Picture/m_whiteboardname", &Q::m_whiteboardname, "whiteboard"),
    number("/system/lanuage", &Q::lanuage, -1),
    number("/system/location", &Q::location, 0, L::Location),
    number("/system/videoSize", &Q::videoSize, 0, L::SizeIndex),
    number("/system/videoOutPic", &Q::videoOutPic, 2),
    text("/videoProperty/str_birght", &Q::str_birght, ""),
    text("/videoProperty/str_contarst", &Q::str_contarst, ""),
    text("/videoProperty/str_sharp", &Q::str_sharp, ""),
    text("/videoProperty/str_exposure", &Q::str_exposure, ""),
    text("/videoProperty/str_twovaual", &Q::str_twovaual, ""),
    // Read but never written: an edited value survives in the file.
    text("/Picture/showNumImage", &Q::showNumImage, "", L::Plain, S::Never),
};

// The USB camera's keys (size, output type, picture properties) mean nothing to the Wi-Fi
// camera: it neither reads nor writes them, so a shared file keeps the USB program's values.
bool isUsbCameraKey(const IniKey &k)
{
    const QString key = QString::fromLatin1(k.key);
    return key == QLatin1String("/system/videoSize") || key == QLatin1String("/system/videoOutPic")
        || key.startsWith(QLatin1String("/videoProperty/"));
}

std::vector<IniKey> makeWifiKeys()
{
    std::vector<IniKey> keys;
    for (const IniKey &k : usbKeys)
        if (!isUsbCameraKey(k))
            keys.push_back(k);
    keys.push_back(text("/system/wifiname", &Q::wifiName, ""));
    // The password is never written: the keyring or the session keeps it.
    keys.push_back(text("/system/wifiPass", &Q::wifiPassFound, "", L::Plain, S::Remove));
    return keys;
}

} // namespace

IniKey IniKey::AddedText(const char *key, QString QInitFileSetting::*field, const char *textDefault, Load load,
                         Save save, const char *fallback)
{
    return IniKey{key, field, nullptr, textDefault, 0, load, save, fallback, Missing::Default};
}

IniKey IniKey::AddedNumber(const char *key, int QInitFileSetting::*field, int numberDefault, Load load)
{
    return IniKey{key, nullptr, field, nullptr, numberDefault, load, Save::Plain, nullptr, Missing::Default};
}

const std::vector<IniKey> &QInitFileSetting::Keys(SettingsKeySet set)
{
    static const std::vector<IniKey> wifiKeys = makeWifiKeys();
    return set == SettingsKeySet::Wifi ? wifiKeys : usbKeys;
}

const QStringList &QInitFileSetting::RetiredKeys()
{
    static const QStringList keys{QStringLiteral("/system/wifiPass")};
    return keys;
}

bool QInitFileSetting::IsReadableFile(const QString &path)
{
    switch (CheckRegularFile(path, kMaxIniBytes)) {
    case RegularFileState::Regular:
        return true;
    case RegularFileState::Refused:
        qWarning("settings: %s is no regular file of at most %lld bytes, using the defaults", qPrintable(path),
                 kMaxIniBytes);
        return false;
    case RegularFileState::Missing:
        break;
    }
    return false;
}

bool QInitFileSetting::IsWritableFile() const
{
    return CheckRegularFile(m_iniPath, kMaxIniBytes) != RegularFileState::Refused;
}

QString QInitFileSetting::DocumentsWorkFolder(const QString &folderName)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).filePath(folderName);
}

QInitFileSetting::QInitFileSetting()
    : QInitFileSetting(ProgramPaths::IniFilePath(), DocumentsWorkFolder(BuildTraits::current().workFolderName),
                       ProgramPaths::DefaultsIniPath())
{
}

QInitFileSetting::QInitFileSetting(const QString &iniPath, const QString &defaultWorkFolder,
                                   const QString &firstValuesPath)
    : m_iniPath(iniPath), m_firstValuesPath(firstValuesPath), m_defaultWorkFolder(defaultWorkFolder),
      m_keys(Keys(BuildTraits::current().settingsKeys))
{
    SetDefaults();
    LoadIniFile();
}

QInitFileSetting::QInitFileSetting(const QString &iniPath, const QString &defaultWorkFolder,
                                   const std::vector<IniKey> &keys)
    : m_iniPath(iniPath), m_defaultWorkFolder(defaultWorkFolder), m_keys(keys)
{
    SetDefaults();
    LoadIniFile();
}

QInitFileSetting::~QInitFileSetting()
{
    SaveIniFile();
}

void QInitFileSetting::SetDefaults()
{
    for (const IniKey &k : m_keys)
        SetDefault(k);
}

void QInitFileSetting::SetDefault(const IniKey &k)
{
    if (k.text)
        this->*k.text = k.textDefault ? QString::fromUtf8(k.textDefault) : m_defaultWorkFolder;
    else
        this->*k.number = k.numberDefault;
}

void QInitFileSetting::LoadIniFile()
{
    picturePath = m_defaultWorkFolder;
    capturePath = m_defaultWorkFolder;
    // A user without a file of their own starts from the one beside the program, if any.
    const QString source = QFileInfo::exists(m_iniPath) || m_firstValuesPath.isEmpty() ? m_iniPath : m_firstValuesPath;
    if (!IsReadableFile(source))
        return;
    QSettings settings(source, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        // An unreadable or malformed file counts as missing: the defaults stay.
        qWarning("settings: cannot read %s, using the defaults", qPrintable(source));
        return;
    }
    for (const IniKey &k : m_keys) {
        const QString key = QString::fromLatin1(k.key);
        if (k.missing == IniKey::Missing::Default && !settings.contains(key)) {
            SetDefault(k);
            continue;
        }
        const QVariant value = settings.value(key);
        if (k.text) {
            QString v = value.toString();
            switch (k.load) {
            case L::ExistingFolder:
                // QDir("") is the working folder, so an empty value must not pass as existing.
                if (v.isEmpty() || !QFileInfo(v).isDir())
                    v = m_defaultWorkFolder;
                break;
            case L::NonEmpty:
                if (v.isEmpty())
                    v = QString::fromUtf8(k.fallback);
                break;
            default:
                break;
            }
            this->*k.text = v;
        } else {
            int v = value.toInt();
            switch (k.load) {
            case L::Quality:
                if (v < 1)
                    v = 75;
                else if (v > 100)
                    v = 100;
                break;
            case L::Location:
                v = std::clamp(v, 0, 3);
                break;
            case L::ForcedOne:
                v = 1;
                break;
            // An edited number far out of any list must not overflow the arithmetic on it.
            case L::DeviceIndex:
                v = std::clamp(v, -1, 255);
                break;
            case L::SizeIndex:
                v = std::clamp(v, 0, 255);
                break;
            default:
                break;
            }
            this->*k.number = v;
        }
    }
    if (source == m_iniPath)
        RemoveRetiredKeys(settings);
}

void QInitFileSetting::RemoveRetiredKeys(QSettings &settings)
{
    bool found = false;
    for (const QString &key : RetiredKeys()) {
        if (settings.contains(key)) {
            settings.remove(key);
            found = true;
        }
    }
    if (!found)
        return;
    settings.sync();
    QFile::setPermissions(m_iniPath, kOwnerOnly);
}

void QInitFileSetting::SaveIniFile()
{
    if (!IsWritableFile()) {
        qWarning("settings: cannot write %s: no regular file", qPrintable(m_iniPath));
        return;
    }
    QDir().mkpath(QFileInfo(m_iniPath).absolutePath());
    // Made owner-only before anything is written; the replacing write keeps the mode.
    const int fd = ::open(QFile::encodeName(m_iniPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    QSettings settings(m_iniPath, QSettings::IniFormat);
    for (const QString &key : RetiredKeys())
        settings.remove(key);
    for (const IniKey &k : m_keys) {
        const QString key = QString::fromLatin1(k.key);
        if (k.save == S::Never || k.save == S::Remove)
            continue;
        if (k.number)
            settings.setValue(key, this->*k.number);
        else if (k.save == S::AsInteger)
            settings.setValue(key, (this->*k.text).toInt());
        else
            settings.setValue(key, this->*k.text);
    }
    settings.sync();
    // A FormatError here only reports what was read back; the keys are written anyway.
    if (settings.status() == QSettings::AccessError)
        qWarning("settings: cannot write %s", qPrintable(m_iniPath));
    else
        QFile::setPermissions(m_iniPath, kOwnerOnly);
}
