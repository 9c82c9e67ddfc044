// SPDX-License-Identifier: MIT
#include "startup/modScreenSaver.h"

#include "runtime/Form.h"
#include "runtime/Program.h"
#include "saver/frmSaver.h"
#include "settings/frmConfig.h"

#include <algorithm>
#include <cctype>
#include <string>

void Main() {
    // Only the first two characters count: no blanks are skipped, the rest is ignored.
    std::string sw = CommandLine().substr(0, 2);
    std::transform(sw.begin(), sw.end(), sw.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });

    if (sw == "/C") {
        frmConfig().Show();
        return;
    }
    if (sw == "/S") {
        if (PreviousInstance().IsTrue()) EndProgram();
        LoadForm(frmSaver());
    }
}
