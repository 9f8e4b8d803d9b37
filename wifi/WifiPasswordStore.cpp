/*
 * Holds a password in memory and passes it to a keyring backend in the background. Each read or
 * write gets a number in m_open, and whichever comes first, the answer or the timer, removes it
 * and acts; the later one finds it gone and returns. A failure or timeout marks the keyring
 * absent, and the value then lives in m_password.
 */
#include "WifiPasswordStore.h"

#include "ov.h"

#include <QTimer>

WifiPasswordStore::WifiPasswordStore(std::unique_ptr<SecretBackend> backend, std::chrono::milliseconds bound,
                                     QObject *parent)
    : QObject(parent)
    , m_backend(std::move(backend))
    , m_bound(bound)
{
}

WifiPasswordStore::~WifiPasswordStore() = default;

int WifiPasswordStore::OpenRequest(bool isLoad)
{
    const int request = ++m_lastRequest;
    m_open.insert(request);
    QTimer::singleShot(m_bound, this, [this, request, isLoad] {
        if (!CloseRequest(request))
            return;
        KeyringAbsent();
        if (isLoad)
            FinishLoad();
    });
    return request;
}

bool WifiPasswordStore::CloseRequest(int request)
{
    return m_open.erase(request) == 1;
}

void WifiPasswordStore::Start(const QString &foundInFile)
{
    if (!foundInFile.isEmpty()) {
        // The file's copy goes at the next save; the keyring (or this session) keeps it now.
        m_password = foundInFile;
        m_setBySession = true;
        Write(foundInFile);
        // Loaded goes out without waiting for this write, as the value is already known.
        FinishLoad();
        return;
    }
    // Opened before the call, so an answer given from inside Read already finds its number.
    const int request = OpenRequest(true);
    m_backend->Read([this, request](bool ok, const QString &value) {
        if (!CloseRequest(request))
            return;
        if (!ok) {
            KeyringAbsent();
        } else {
            m_state = Keyring::Usable;
            // A password set meanwhile is newer than the keyring's.
            if (!m_setBySession)
                m_password = value;
        }
        FinishLoad();
    });
}

void WifiPasswordStore::SetPassword(const QString &value)
{
    m_password = value;
    m_setBySession = true;
    // An unknown keyring is still tried; once it is absent, new values stay in memory.
    if (m_state != Keyring::Absent)
        Write(value);
}

void WifiPasswordStore::Write(const QString &value)
{
    const int request = OpenRequest(false);
    m_backend->Write(value, [this, request](bool ok) {
        if (!CloseRequest(request))
            return;
        if (ok)
            m_state = Keyring::Usable;
        else
            KeyringAbsent();
    });
}

void WifiPasswordStore::KeyringAbsent()
{
    if (m_state == Keyring::Absent)
        return;
    m_state = Keyring::Absent;
    ovWriteInfo(2, "%s", "Wi-Fi password: no keyring answered; it is kept for this session only");
}

void WifiPasswordStore::FinishLoad()
{
    // Later calls return here, so Loaded is emitted once at most.
    if (m_loaded)
        return;
    m_loaded = true;
    emit Loaded();
}
