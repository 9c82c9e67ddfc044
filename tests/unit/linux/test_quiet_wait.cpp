// SPDX-License-Identifier: MIT
// The wait between frames that skips Qt's event loop: it must still end for whatever Qt's
// loop would have woken for, and let the loop run often enough for its timers.
#include "qtbackend/QuietWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <unistd.h>
#include <chrono>
#include <thread>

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
    std::thread poster([&receiver] { QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User)); });
    poster.join();
    EXPECT_TRUE(wait.Wait(kLongWait));
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.events, 1);
}

TEST(QuietWaitTest, TheSignalPipeEndsTheWait) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    QuietWait wait;
    wait.Start();
    wait.AlsoPoll(fds[0]);
    const char byte = 1;
    ASSERT_EQ(write(fds[1], &byte, 1), 1);
    EXPECT_TRUE(wait.Wait(kLongWait));
    close(fds[0]);
    close(fds[1]);
}

// However long the caller would wait, Qt's loop gets its pass after a few frames.
TEST(QuietWaitTest, QtsLoopRunsAtLeastEverySoManyFrames) {
    QuietWait wait;
    wait.Start();
    ASSERT_TRUE(wait.Active());
    QCoreApplication::processEvents();  // nothing left for the wake-up
    const auto start = std::chrono::steady_clock::now();
    int quiet = 0;
    while (!wait.Wait(kLongWait)) ASSERT_LT(++quiet, QuietWait::kWaitsPerPass);
    EXPECT_EQ(quiet, QuietWait::kWaitsPerPass - 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kLongWait))
        << "each wait lasts a frame at most";
}

}  // namespace
