# SPDX-License-Identifier: MIT
"""The tests' own account, for the programs that refuse to run as root (compositors,
xscreensaver), made before a ctest run's tests and removed after them, so that the tests leave
the machine as they found it:

    account.py make STATE      # makes the account, unless it exists; notes in STATE who made it
    account.py remove STATE    # removes it, if `make` made it

Not run as root, both do nothing: the tests then run everything as the user."""

import os
import pwd
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import TEST_USER, make_test_user, remove_test_user  # noqa: E402


def main(action, state):
    if os.getuid() != 0:
        return 0
    if action == "make":
        try:
            pwd.getpwnam(TEST_USER)
            made = False
        except KeyError:
            make_test_user()
            made = True
        with open(state, "w") as f:
            f.write("made\n" if made else "there before\n")
    elif action == "remove":
        try:
            with open(state) as f:
                made = f.read() == "made\n"
        except FileNotFoundError:
            made = False
        if made:
            remove_test_user()
        if os.path.exists(state):
            os.remove(state)
    else:
        print("usage: account.py make|remove STATE", file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]) if len(sys.argv) == 3 else main("", ""))
