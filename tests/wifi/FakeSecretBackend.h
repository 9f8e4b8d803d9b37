/*
 * Acts as the keyring for code under test. Each request goes to a FakeKeyring that the backend
 * shares with the test, which sets the outcome there and reads back the counts and writes. An
 * answer runs inside the call itself, or waits until the test calls answerPending; if it never
 * does, the request stays open.
 */
#pragma once
// A keyring that answers when the test says so, or never.
#include "SecretBackend.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct FakeKeyring
{
    // Whether requests are answered at once; otherwise they wait in `pending`.
    bool answers = true;
    bool present = true; // false: every request fails as without a keyring
    bool hasEntry = false;
    QString value;
    int reads = 0;
    std::vector<QString> writes;
    std::vector<std::function<void()>> pending;

    void answerPending()
    {
        // Emptied before the calls run, so a callback that makes a new request queues it for the
        // next round and does not grow the vector being walked.
        auto calls = std::move(pending);
        for (auto &c : calls)
            c();
    }
};

class FakeSecretBackend : public SecretBackend
{
public:
    explicit FakeSecretBackend(std::shared_ptr<FakeKeyring> keyring)
        : m_keyring(std::move(keyring))
    {
    }

    void Read(std::function<void(bool, const QString &)> done) override
    {
        ++m_keyring->reads;
        auto k = m_keyring;
        // The flags are read when the answer runs, so a test can change them while a request
        // waits.
        auto answer = [k, done] { done(k->present, k->present && k->hasEntry ? k->value : QString()); };
        if (k->answers)
            answer();
        else
            k->pending.push_back(answer);
    }
    void Write(const QString &value, std::function<void(bool)> done) override
    {
        auto k = m_keyring;
        auto answer = [k, value, done] {
            if (k->present) {
                k->writes.push_back(value);
                k->value = value;
                // Writing an empty value removes the entry.
                k->hasEntry = !value.isEmpty();
            }
            done(k->present);
        };
        if (k->answers)
            answer();
        else
            k->pending.push_back(answer);
    }

private:
    std::shared_ptr<FakeKeyring> m_keyring;
};
