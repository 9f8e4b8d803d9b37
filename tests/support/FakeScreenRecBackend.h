/*
 * Stands in for a recording library without recording anything. The test and the backend share one
 * State: the test sets the results there and reads the calls and parameters back, even after the
 * backend itself is gone.
 */
#pragma once
// A screen-recording library that records its calls and answers as told.
#include "ScreenRecBackend.h"

#include <QStringList>

#include <functional>

#include <memory>
#include <vector>

class FakeScreenRecBackend : public ScreenRecBackend
{
public:
    struct State {
        int audioDevices = 0;
        int preCapResult = 0;
        int startResult = 0;
        int stopResult = 0;
        int writeError = 0;
        int startError = 0;
        QStringList calls;
        std::vector<ScreenRecParams> params;
        // Runs inside Start (tests look at the frame then).
        std::function<void()> onStart;
    };

    explicit FakeScreenRecBackend(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    int Create() override { m_state->calls << QStringLiteral("Create"); return 7; }
    int Destroy(int) override { m_state->calls << QStringLiteral("Destroy"); return 0; }
    // Queries, this one and the two error getters, leave no entry in calls, so that list holds
    // just the steps that act.
    int GetAudioDevNum() override { return m_state->audioDevices; }
    int PreCap(int, const ScreenRecParams &p) override
    {
        m_state->calls << QStringLiteral("PreCap");
        // One entry for each PreCap, so params keeps the order of the PreCap entries in calls.
        m_state->params.push_back(p);
        return m_state->preCapResult;
    }
    int Start(int) override
    {
        m_state->calls << QStringLiteral("Start");
        // Runs after Start is recorded but before its result is returned, even when that result is
        // set to a failure.
        if (m_state->onStart)
            m_state->onStart();
        return m_state->startResult;
    }
    int Stop(int) override { m_state->calls << QStringLiteral("Stop"); return m_state->stopResult; }
    int GetWriteError(int) override { return m_state->writeError; }
    int GetStartError(int) override { return m_state->startError; }

private:
    std::shared_ptr<State> m_state;
};
