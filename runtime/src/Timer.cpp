// SPDX-License-Identifier: MIT
#include "Runtime.h"
#include "runtime/Controls.h"
#include "runtime/RuntimeError.h"

struct Timer::Impl {
    std::unique_ptr<backend::TimerPeer> peer;
    int interval = 0;
};

// A timer runs from its form's creation on; nothing in the system stops one but its interval.
Timer::Timer(Form&) : d_(std::make_unique<Impl>()) {
    d_->peer = Runtime::Get().Backend().MakeTimer([this] {
        Dispatch([this] {
            if (OnTimer) OnTimer();
        });
    });
}
Timer::~Timer() = default;

void Timer::SetInterval(int milliseconds) {
    if (milliseconds < 0 || milliseconds > 65535) RaiseError(ErrInvalidProcedureCall);
    d_->interval = milliseconds;
    d_->peer->SetInterval(milliseconds);
}
int Timer::Interval() const { return d_->interval; }
