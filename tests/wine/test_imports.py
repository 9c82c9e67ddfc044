"""The Windows programs import only Windows' own DLLs: a DLL of the mingw runtime (libstdc++,
libgcc, winpthread) or any other would have to be shipped beside the program, and a screen
saver in System32 would not find it. VELQUINE_WINDOWS_BINARIES lists the programs, separated
by colons."""

import os
import re
import subprocess
import unittest

BINARIES = [b for b in os.environ.get("VELQUINE_WINDOWS_BINARIES", "").split(os.pathsep) if b]
OBJDUMP = os.environ.get("VELQUINE_OBJDUMP", "x86_64-w64-mingw32-objdump")

# What every 64-bit Windows since 7 has in System32, among the DLLs a program like this uses.
WINDOWS_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "gdiplus.dll", "imm32.dll",
    "kernel32.dll", "msimg32.dll", "msvcrt.dll", "ntdll.dll", "ole32.dll", "oleaut32.dll",
    "shcore.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "userenv.dll", "uxtheme.dll",
    "version.dll", "windowscodecs.dll", "winmm.dll", "ws2_32.dll", "wininet.dll", "dwmapi.dll",
    "bcrypt.dll", "crypt32.dll", "iphlpapi.dll", "secur32.dll", "setupapi.dll", "winspool.drv",
}


def imports(path):
    out = subprocess.run([OBJDUMP, "-p", path], capture_output=True, text=True, check=True).stdout
    return [m.lower() for m in re.findall(r"DLL Name: (\S+)", out)]


@unittest.skipUnless(BINARIES, "VELQUINE_WINDOWS_BINARIES names no program")
class ImportsTest(unittest.TestCase):
    def test_programs_import_only_windows_own_dlls(self):
        for path in BINARIES:
            with self.subTest(program=os.path.basename(path)):
                found = imports(path)
                self.assertIn("kernel32.dll", found)
                foreign = [d for d in found if d not in WINDOWS_DLLS and not d.startswith("api-ms-win-")]
                self.assertEqual(foreign, [], "%s imports %s" % (path, ", ".join(foreign)))


if __name__ == "__main__":
    unittest.main()
