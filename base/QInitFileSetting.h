#pragma once

#include "BuildTraits.h"

#include <QString>
#include <QStringList>

#include <vector>

class QInitFileSetting;
class QSettings;

// One key of Lumaro.ini: the field it fills, its default, how a read value is taken and
// whether it is written back.
struct IniKey
{
    enum class Load {
        Plain,           // as read; a missing key reads 0 or empty
        ExistingFolder,  // a folder that does not exist (or an empty value) falls back to the default work folder
        NonEmpty,        // an empty value becomes `fallback`
        Quality,         // below 1 becomes 75, above 100 becomes 100
        Location,        // clamped to 0..3
        ForcedOne,       // read, then set to 1
        DeviceIndex,     // a position in the audio device list: clamped to -1..255 (-1: none)
        SizeIndex,       // a position in the camera's frame-size list: clamped to 0..255
    };
    enum class Save {
        Plain,
        AsInteger,
        Never,  // read, left in the file as it is
        Remove, // read, never written: a retired key (RetiredKeys), taken out of the file
    };
    // What a key missing from an existing file reads.
    enum class Missing {
        Zero,    // 0 or empty text, whatever the default: the rule of the first keys, which
                 // stored files rely on (a missing /system/lanuage reads 0, not -1)
        Default, // the row's default: every key added since (the table's "added" rows)
    };

    const char *key;
    QString QInitFileSetting::*text;  // exactly one of text and number is set
    int QInitFileSetting::*number;
    const char *textDefault;          // before loading; null: the default work folder
    int numberDefault;
    Load load;
    Save save;
    const char *fallback;
    Missing missing = Missing::Zero;

    // The rows of keys added to the table from now on (Missing::Default): a file written before
    // the key existed lacks it, and the field keeps its default.
    static IniKey AddedText(const char *key, QString QInitFileSetting::*field, const char *textDefault,
                            Load load = Load::Plain, Save save = Save::Plain, const char *fallback = nullptr);
    static IniKey AddedNumber(const char *key, int QInitFileSetting::*field, int numberDefault,
                              Load load = Load::Plain);
};

// The settings record of the program, kept in Lumaro.ini. Filled with defaults, then from
// the file when constructed; every saved key is written back when destroyed.
class QInitFileSetting
{
public:
    // The user's Lumaro.ini, first filled from the one beside the program; work folder
    // "<documents>/<build's folder name>".
    QInitFileSetting();
    // Reads `iniPath`, or `firstValuesPath` while `iniPath` does not exist; writes only `iniPath`.
    QInitFileSetting(const QString &iniPath, const QString &defaultWorkFolder,
                     const QString &firstValuesPath = QString());
    // The same over a key table of the caller's (which outlives the record) instead of the build's.
    QInitFileSetting(const QString &iniPath, const QString &defaultWorkFolder, const std::vector<IniKey> &keys);
    // A table made for the call would be gone before the record writes it back.
    QInitFileSetting(const QString &, const QString &, std::vector<IniKey> &&) = delete;
    ~QInitFileSetting();
    QInitFileSetting(const QInitFileSetting &) = delete;
    QInitFileSetting &operator=(const QInitFileSetting &) = delete;

    void LoadIniFile();
    void SaveIniFile();

    QString IniPath() const { return m_iniPath; }

    // The keys of a build, in the order they are written.
    static const std::vector<IniKey> &Keys(SettingsKeySet set);
    // Keys no build may keep in the file (a password an older version wrote in clear):
    // taken out of the user's file by every program at start and at every save.
    static const QStringList &RetiredKeys();
    // Whether a settings file can be read: a regular file of sane size. Anything else
    // (a FIFO, a device, a folder, a huge file) is logged and counts as missing.
    static bool IsReadableFile(const QString &path);
    // "<documents>/<folderName>".
    static QString DocumentsWorkFolder(const QString &folderName);

    // /Capture
    QString capturePath;
    int captureFormat = 0;
    int audioSel = 0;
    QString captureName;
    // /Picture
    QString picturePath;
    int pictureFormat = 0;
    QString faxwebsite;
    QString emailaddress;
    QString temppath;
    QString imagename;
    int jpegquanlity = 75;
    QString m_whiteboardfile;
    QString m_whiteboardname;
    QString showNumImage;
    // /system
    int lanuage = -1;
    int location = 0;
    int videoSize = 0;
    int videoOutPic = 2;
    // The camera's Wi-Fi name (Wi-Fi build).
    QString wifiName;
    // A Wi-Fi password an older file kept in clear: read once so the program can move it
    // into the keyring; the key leaves the file at start and is never written.
    QString wifiPassFound;
    // /videoProperty
    QString str_birght;
    QString str_contarst;
    QString str_sharp;
    QString str_exposure;
    QString str_twovaual;

    // The new save folder, set by the settings dialog before it makes the folder; not saved.
    QString saveFolderMirror;

private:
    void SetDefaults();
    void SetDefault(const IniKey &k);
    // Takes the retired keys out of the user's file now, so none outlives a crash.
    void RemoveRetiredKeys(QSettings &settings);
    // The user's file may be opened by QSettings: missing, or a regular file of sane size.
    bool IsWritableFile() const;

    QString m_iniPath;
    QString m_firstValuesPath;
    QString m_defaultWorkFolder;
    const std::vector<IniKey> &m_keys;
};
