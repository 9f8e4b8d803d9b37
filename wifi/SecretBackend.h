#pragma once
// Where a secret can be kept between runs. Answers come back on the GUI thread, later,
// through the callbacks; they may never come (the password store bounds the wait).
#include <QString>

#include <functional>

class SecretBackend
{
public:
    virtual ~SecretBackend() = default;

    // ok false: no keyring answered or it refused. No entry yet is ok with an empty value.
    virtual void Read(std::function<void(bool ok, const QString &value)> done) = 0;
    // An empty value removes the entry.
    virtual void Write(const QString &value, std::function<void(bool ok)> done) = 0;
};
