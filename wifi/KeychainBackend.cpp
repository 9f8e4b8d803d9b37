/*
 * Keeps one secret under a fixed service and key through asynchronous keyring jobs. Read and Write
 * each make a job, connect its finished signal to the caller's callback and then start it; the job
 * deletes itself afterwards.
 */
#include "KeychainBackend.h"

#include <qt6keychain/keychain.h>

namespace {
const QString kService = QStringLiteral("Lumaro_wifi");
const QString kKey = QStringLiteral("camera-wifi-password");

template <typename J> J *makeJob()
{
    auto *job = new J(kService);
    job->setKey(kKey);
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    return job;
}
}

KeychainBackend::KeychainBackend(QObject *parent)
    : QObject(parent)
{
}

void KeychainBackend::Read(std::function<void(bool, const QString &)> done)
{
    auto *job = makeJob<QKeychain::ReadPasswordJob>();
    // With this object as context, a late answer after the store is gone reaches nobody.
    connect(job, &QKeychain::Job::finished, this, [job, done = std::move(done)] {
        // A missing entry is a successful read of an empty string; other errors give false.
        if (job->error() == QKeychain::NoError)
            done(true, job->textData());
        else
            done(job->error() == QKeychain::EntryNotFound, QString());
    });
    job->start();
}

void KeychainBackend::Write(const QString &value, std::function<void(bool)> done)
{
    QKeychain::Job *job = nullptr;
    // An empty value deletes the entry, and finding none to delete still counts as success.
    if (value.isEmpty()) {
        job = makeJob<QKeychain::DeletePasswordJob>();
    } else {
        auto *write = makeJob<QKeychain::WritePasswordJob>();
        write->setTextData(value);
        job = write;
    }
    // The emptiness is captured as a flag because value is a reference that may be gone when the
    // job finishes.
    connect(job, &QKeychain::Job::finished, this, [job, removing = value.isEmpty(), done = std::move(done)] {
        const QKeychain::Error e = job->error();
        done(e == QKeychain::NoError || (removing && e == QKeychain::EntryNotFound));
    });
    job->start();
}
