#include "runtime/Events.h"

#include "runtime/FramePacer.h"
#include "runtime/ProgramState.h"
#include "runtime/SeamsImpl.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Asking the window system for new events costs a few microseconds even when there are none,
// and the saver pumps 501 times a frame. So within a run of pumps it is asked at a frame's
// first pump and then at most once a millisecond; what the program posts itself is handled
// at every pump. An event is thus handled at most a millisecond later than it could be.
constexpr auto kPollInterval = std::chrono::milliseconds(1);

Clock::time_point& LastPoll() {
    static Clock::time_point last;
    return last;
}

void ProcessAll(QEventLoop::ProcessEventsFlags flags) {
    QCoreApplication::processEvents(flags);
    LastPoll() = Clock::now();
}

// Blocks until the deadline while handling events as they come; a timer wakes the wait.
void WaitHandlingEvents(int milliseconds) {
    QDeadlineTimer deadline(milliseconds, Qt::PreciseTimer);
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(milliseconds);
    while (!deadline.hasExpired() && !HandlersStopped()) ProcessAll(QEventLoop::WaitForMoreEvents);
}

}  // namespace

void PumpEvents() {
    if (auto* observer = CurrentPumpObserver()) observer->Pumped();
    int remaining = 0;
    bool frameDrawn = false;
    if (FrameWaitDue(remaining, frameDrawn))
        WaitHandlingEvents(remaining);
    else if (frameDrawn || Clock::now() - LastPoll() >= kPollInterval)
        ProcessAll(QEventLoop::AllEvents);
    else
        QCoreApplication::sendPostedEvents();
    RethrowPending();
}

void SetMinimumFrameTime(int milliseconds) { State().minimumFrameMs = milliseconds; }
