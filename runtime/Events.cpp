#include "runtime/Events.h"

#include "runtime/FramePacer.h"
#include "runtime/ProgramState.h"
#include "runtime/SeamsImpl.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

// Blocks until the deadline while handling events as they come; a timer wakes the wait.
void WaitHandlingEvents(int milliseconds) {
    QDeadlineTimer deadline(milliseconds, Qt::PreciseTimer);
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(milliseconds);
    while (!deadline.hasExpired() && !HandlersStopped())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace

void PumpEvents() {
    if (auto* observer = CurrentPumpObserver()) observer->Pumped();
    int remaining = 0;
    if (State().minimumFrameMs > 0 && FrameWaitDue(remaining))
        WaitHandlingEvents(remaining);
    else
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    RethrowPending();
}

void SetMinimumFrameTime(int milliseconds) { State().minimumFrameMs = milliseconds; }
