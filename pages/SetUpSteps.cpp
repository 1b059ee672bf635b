/*
 * A performance-counter clock, and a runner that calls stored steps in order within a time budget.
 */
#include "SetUpSteps.h"

#include <windows.h>

double SetUpClockMs() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return (double)counter.QuadPart * 1000.0 / (double)frequency.QuadPart;
}

bool CSetUpSteps::RunFor(double milliseconds) {
    const double end = SetUpClockMs() + milliseconds;
    ++m_running;
    do {
        if (IsDone()) break;
        // The index moves on before the call, so a step that runs the steps again starts from the
        // next one.
        m_steps[m_next++]();
    } while (milliseconds < 0 || SetUpClockMs() < end);
    --m_running;
    // A step still running keeps its own captures: the steps go only after it.
    if (IsDone() && m_running == 0) Drop();
    return IsDone();
}

void CSetUpSteps::Drop() {
    if (m_running > 0) {
        m_next = m_steps.size();
        return;
    }
    m_steps.clear();
    m_next = 0;
}
