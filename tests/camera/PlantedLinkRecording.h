#pragma once
// The planted-link helper's recordings as the programs start them: the device interface and its host.
#include <QString>

// What the host was told, ordered so that the test reads it from the helper's output.
constexpr int kRecordStarted = 0;     // the recording began (and was stopped and saved)
constexpr int kRecordToldCause = 400; // plus the RecordStartCause told with the path
constexpr int kRecordUntold = 499;    // it did not begin, and the user was told nothing of it

// A recording of a demo camera at path, main or assistant, started and stopped through the
// device interface with a host that keeps what the user is told.
int programRecord(const QString &path, bool assist);
