#pragma once
// A resolution stepper that records what the main window and the wheel ask of it, in order.
#include "ResolutionStepper.h"

#include <QStringList>

#include <atomic>

class RecordingStepper : public ResolutionStepper
{
public:
    int ResolutionCount() const override { return count; }
    void SetResolutionCount(int n) override
    {
        count = n;
        calls << QStringLiteral("count %1").arg(n);
    }
    void SetCurIndex(int n) override { calls << QStringLiteral("index %1").arg(n); }
    // Runs on the GUI thread only; counted so tests can tell refreshes from frames.
    void UpdateResolutionLabel() override { ++labelRefreshes; }
    void SetEnable(bool on) override { calls << QStringLiteral("enable %1").arg(on); }

    int count = 0;
    QStringList calls;
    std::atomic<int> labelRefreshes{0};
};
