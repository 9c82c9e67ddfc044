/* SPDX-License-Identifier: MIT */
/* The installed `velquine`: a program of the C library alone that holds SIGTERM, SIGINT and
 * SIGHUP back and becomes the saver (an exec, so the same process, the one its starter
 * signals). The saver's libraries take the dynamic loader some 10 ms to bind before any code
 * of the saver's can catch a signal, and an end signal then would kill it by the signal's
 * default; held, it waits, and the saver lets it through once it catches them, ending with
 * status 0. Here the loader binds the C library alone, well under a millisecond. */
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* The saver lies beside this program: <prefix>/bin/velquine starts
 * <prefix>/libexec/velquine/velquine, wherever the tree is installed or unpacked. */
static const char kProgram[] = "/../libexec/velquine/velquine";

/* Says why the saver could not start: status 1, whatever signal is held meanwhile. */
static int Fail(const char* path, int error) {
    fprintf(stderr, "velquine: cannot start the saver at %s: %s\n", path, strerror(error));
    return 1;
}

int main(int argc, char** argv) {
    (void)argc;
    sigset_t ends;
    sigemptyset(&ends);
    sigaddset(&ends, SIGTERM);
    sigaddset(&ends, SIGINT);
    sigaddset(&ends, SIGHUP);
    sigprocmask(SIG_BLOCK, &ends, NULL);

    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - sizeof kProgram);
    if (n < 0 || (size_t)n >= sizeof path - sizeof kProgram)
        return Fail("/proc/self/exe", n < 0 ? errno : ENAMETOOLONG);
    path[n] = '\0';
    /* The kernel's path is absolute, so it has a slash: the folder this program lies in. */
    strcpy(strrchr(path, '/'), kProgram);
    execv(path, argv);
    return Fail(path, errno);
}
