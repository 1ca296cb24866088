#pragma once

namespace engine {

class TBusTuThread;

// The notifications of the test worker. Each runs on the main thread while
// the worker waits, so the thread's fields it reads are stable. The window
// implements them; every one has an empty default.
class BusTuEvents {
  public:
    virtual ~BusTuEvents() = default;

    virtual void OnStatusPanel0(TBusTuThread&) {}
    virtual void OnStatusPanel1(TBusTuThread&) {}
    virtual void OnDebugLine(TBusTuThread&) {}
    virtual void OnLedImage(TBusTuThread&) {}
    virtual void OnIdentity(TBusTuThread&) {}
    virtual void OnIdentityCleared(TBusTuThread&) {}
    virtual void OnJobResult(TBusTuThread&) {}
    virtual void OnTuStatus(TBusTuThread&) {}
    virtual void OnStepRunning(TBusTuThread&) {}
    virtual void OnStepFailed(TBusTuThread&) {}
    virtual void OnStepPassed(TBusTuThread&) {}
    virtual void OnTestPassed(TBusTuThread&) {}
    virtual void OnActionText(TBusTuThread&) {}
    virtual void OnDayRead(TBusTuThread&) {}
    virtual void OnDaysRead(TBusTuThread&) {}
    virtual void OnDayWritten(TBusTuThread&) {}
    virtual void OnDaysWritten(TBusTuThread&) {}
    virtual void OnChecksumRead(TBusTuThread&) {}
};

}  // namespace engine
