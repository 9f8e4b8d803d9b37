#pragma once
// The camera's Wi-Fi password between runs: kept in the desktop keyring when one answers,
// otherwise for this session only (one log line says so, never the value). It is never
// written to a file. Every keyring call is asynchronous and bounded: the GUI never waits,
// and an answer that comes after the bound is dropped.
#include "SecretBackend.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <set>

class WifiPasswordStore : public QObject
{
    Q_OBJECT
public:
    enum class Keyring { Unknown, Usable, Absent };

    WifiPasswordStore(std::unique_ptr<SecretBackend> backend, std::chrono::milliseconds bound,
                      QObject *parent = nullptr);
    ~WifiPasswordStore() override;

    // Reads the keyring; a password an older settings file kept in clear moves into the
    // keyring (or the session) instead.
    void Start(const QString &foundInFile);
    QString Password() const { return m_password; }
    // The session's value at once; the keyring's in the background.
    void SetPassword(const QString &value);
    Keyring State() const { return m_state; }

signals:
    // The keyring's answer has arrived or will not come; Password() is final for the start.
    void Loaded();

private:
    // A keyring request and its bound: the first of the answer and the bound ends it.
    int OpenRequest(bool isLoad);
    bool CloseRequest(int request);
    void Write(const QString &value);
    void KeyringAbsent();
    void FinishLoad();

    std::unique_ptr<SecretBackend> m_backend;
    std::chrono::milliseconds m_bound;
    QString m_password;
    bool m_setBySession = false;
    Keyring m_state = Keyring::Unknown;
    int m_lastRequest = 0;
    std::set<int> m_open;
    bool m_loaded = false;
};
