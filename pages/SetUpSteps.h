// A set-up cut into short steps, run in order: all at once, or a few at a time
// between the thread's messages, so that none keeps the user's input waiting.
// The steps are kept until the last has run: what a step captures, or refers
// to in what another step captures, lives until then.
#pragma once
#include <functional>
#include <vector>

// A steady clock in milliseconds, for the time a turn of steps may take.
double SetUpClockMs();

class CSetUpSteps {
public:
    void Add(std::function<void()> step) { m_steps.push_back(std::move(step)); }
    bool IsDone() const { return m_next == m_steps.size(); }
    // Runs steps in order until none is left or the milliseconds have passed
    // (one at least; no limit when negative); true when none is left.
    bool RunFor(double milliseconds);
    void RunAll() { RunFor(-1); }
    // Forgets the steps not run.
    void Drop();

private:
    std::vector<std::function<void()>> m_steps;
    size_t m_next = 0;
    int m_running = 0;  // a step may come back here (a dialog needed at once)
};
