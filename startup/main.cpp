// SPDX-License-Identifier: MIT
#include "startup/Entry.h"

// Hands the arguments to RunVelquine, whose result becomes the exit status.
int main(int argc, char** argv) { return RunVelquine(argc, argv); }
