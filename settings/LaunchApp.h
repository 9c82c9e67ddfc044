// SPDX-License-Identifier: MIT
#pragma once
// Hands a document, program or URL to the system's shell on behalf of a form.
#include "winapi/WinTypes.h"

#include <string>

class Form;

class LaunchApp {
public:
    // Opens file with the shell, owned by frm's window. An empty operation, parameters or
    // directory reaches the shell as a null pointer. Returns the shell's result unchanged:
    // above 32 on success, an error code from 0 to 32 on failure.
    LONG Launch(Form& frm, std::string file, std::string operation, std::string parameters, std::string directory,
                LONG showCommand);
};
