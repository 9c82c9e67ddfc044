// SPDX-License-Identifier: MIT
// The wait between frames that skips Qt's event loop: it must still end for whatever Qt's
// loop would have woken for, and let the loop run often enough for its timers.
#include "qtbackend/QuietWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <chrono>
#include <thread>
#include <unistd.h>

namespace {

// Counts the events that reach it.
class Receiver : public QObject {
public:
    int events = 0;
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        ++events;
        return true;
    }
};

constexpr int kLongWait = 60'000;  // a wait that ran out here lost what came

TEST(QuietWaitTest, FindsTheLoopsWakeUp) {
    QuietWait wait;
    wait.Start();
    EXPECT_TRUE(wait.Active());
}

TEST(QuietWaitTest, AnEventPostedFromAnotherThreadEndsTheWait) {
    QuietWait wait;
    wait.Start();
    ASSERT_TRUE(wait.Active());
    Receiver receiver;
    std::thread poster([&receiver] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    });
    EXPECT_TRUE(wait.Wait(kLongWait));
    poster.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.events, 1);
}

TEST(QuietWaitTest, TheSignalPipeEndsTheWait) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    QuietWait wait;
    wait.Start();
    wait.AlsoPoll(fds[0]);
    std::thread writer([fd = fds[1]] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const char byte = 1;
        [[maybe_unused]] auto n = write(fd, &byte, 1);
    });
    EXPECT_TRUE(wait.Wait(kLongWait));
    writer.join();
    close(fds[0]);
    close(fds[1]);
}

TEST(QuietWaitTest, QtsLoopRunsAtLeastEverySoManyWaits) {
    QuietWait wait;
    wait.Start();
    ASSERT_TRUE(wait.Active());
    QCoreApplication::processEvents();  // nothing left for the wake-up
    int quiet = 0;
    while (!wait.Wait(1)) ASSERT_LT(++quiet, QuietWait::kWaitsPerPass);
    EXPECT_EQ(quiet, QuietWait::kWaitsPerPass - 1);
}

}  // namespace
