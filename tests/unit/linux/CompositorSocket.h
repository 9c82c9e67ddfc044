// SPDX-License-Identifier: MIT
#pragma once
// A compositor's socket of a test's own: a private runtime folder that holds a bound Unix
// socket, wayland-test, which $WAYLAND_DISPLAY and $XDG_RUNTIME_DIR name for the test's length.
// Nothing answers on it; a test that wants connections taken listens on socket_.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

class CompositorSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/velquine-compositor-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        runtime_ = folder;
        ASSERT_EQ(chmod(folder, 0700), 0);
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        const std::string path = runtime_ + "/wayland-test";
        std::strncpy(where.sun_path, path.c_str(), sizeof where.sun_path - 1);
        ASSERT_EQ(bind(socket_, reinterpret_cast<const sockaddr*>(&where), sizeof where), 0);
        unsetenv("WAYLAND_SOCKET");
        Use("wayland-test", runtime_.c_str());
    }
    void TearDown() override {
        close(socket_);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(runtime_);
    }
    static void Use(const char* display, const char* runtime) {
        setenv("WAYLAND_DISPLAY", display, 1);
        if (runtime) setenv("XDG_RUNTIME_DIR", runtime, 1);
        else unsetenv("XDG_RUNTIME_DIR");
    }

    std::string runtime_;
    int socket_ = -1;
};
