#pragma once
// The desktop keyring through QtKeychain (the Secret Service on Linux), service
// "Lumaro_wifi". The insecure fallback (a plain file) stays off: without a keyring the
// password is kept for the session only.
#include "SecretBackend.h"

#include <QObject>

class KeychainBackend : public QObject, public SecretBackend
{
    Q_OBJECT
public:
    explicit KeychainBackend(QObject *parent = nullptr);

    void Read(std::function<void(bool ok, const QString &value)> done) override;
    void Write(const QString &value, std::function<void(bool ok)> done) override;
};
