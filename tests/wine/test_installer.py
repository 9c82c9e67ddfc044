"""The Windows installer, run silently in a fresh Wine prefix: what it puts in place, what it
writes to the registry, and what its uninstaller takes away again. The installer and the
screen saver it carries are named by VELQUINE_INSTALLER and VELQUINE_SCR."""

import os
import re
import unittest

from wine_harness import WinePrefix

INSTALLER = os.environ.get("VELQUINE_INSTALLER", "")
SCR = os.environ.get("VELQUINE_SCR", "")
VERSION = os.environ.get("VELQUINE_VERSION", "")

INSTALLED_SCR = r"C:\windows\system32\velquine.scr"
UNINSTALLER = r"C:\Program Files\velquine\uninstall.exe"
ENTRY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\velquine"
DESKTOP = r"HKCU\Control Panel\Desktop"


@unittest.skipUnless(INSTALLER and SCR, "VELQUINE_INSTALLER and VELQUINE_SCR name no installer")
class InstallerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # No display: a silent install shows nothing.
        cls.wine = WinePrefix()

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()

    def setUp(self):
        self.assertNotInstalled()

    def install(self, *args):
        status, out, err = self.wine.run(INSTALLER, "/S", *args, timeout=120)
        self.assertEqual(status, 0, err)

    def uninstall(self):
        """Runs the uninstaller as Windows would for a silent removal: the entry's command."""
        command = self.wine.reg_query(ENTRY, "QuietUninstallString")
        match = re.fullmatch(r'"([^"]+)"((?: /\S+)*)', command or "")
        self.assertTrue(match, command)
        status, out, err = self.wine.run(match.group(1), *match.group(2).split(), timeout=120)
        self.assertEqual(status, 0, err)

    def assertNotInstalled(self):
        self.assertFalse(self.wine.exists(INSTALLED_SCR))
        self.assertFalse(self.wine.exists(UNINSTALLER))
        self.assertFalse(self.wine.exists(os.path.dirname(UNINSTALLER)))
        self.assertIsNone(self.wine.reg_query(ENTRY))

    def current_saver(self):
        return self.wine.reg_query(DESKTOP, "SCRNSAVE.EXE")

    def test_installs_the_saver_the_uninstaller_and_the_entry_and_removes_them(self):
        self.install()
        with open(SCR, "rb") as built, open(self.wine.unix_path(INSTALLED_SCR), "rb") as installed:
            self.assertEqual(installed.read(), built.read())
        self.assertTrue(self.wine.exists(UNINSTALLER))
        entry = self.wine.reg_query(ENTRY)
        expected = {
            "DisplayName": "Velquine screen saver",
            "Publisher": "velquine developers",
            "UninstallString": '"%s"' % UNINSTALLER,
            "QuietUninstallString": '"%s" /S' % UNINSTALLER,
            "NoModify": "0x1",
            "NoRepair": "0x1",
        }
        if VERSION:
            expected["DisplayVersion"] = VERSION
        for name, data in expected.items():
            with self.subTest(value=name):
                self.assertEqual(entry.get(name, "").lower(), data.lower())
        icon, _, index = entry.get("DisplayIcon", "").rpartition(",")
        self.assertEqual((icon.lower(), index), (INSTALLED_SCR.lower(), "0"))
        self.assertGreater(int(entry.get("EstimatedSize", "0"), 16), 0)
        # Not made the current saver unless asked.
        self.assertIsNone(self.current_saver())

        self.uninstall()
        self.assertNotInstalled()

    def test_made_the_current_saver_on_request_by_its_short_path_and_unmade_on_removal(self):
        self.install("/CURRENT")
        current = self.current_saver()
        self.assertIsNotNone(current)
        self.assertNotIn(" ", current)
        self.assertTrue(all(len(part) <= 12 for part in current.split("\\")), current)
        self.assertEqual(os.path.realpath(self.wine.unix_path(current)),
                         os.path.realpath(self.wine.unix_path(INSTALLED_SCR)))

        # Installing again over it keeps one of everything.
        self.install()
        self.assertEqual(self.current_saver(), current)

        self.uninstall()
        self.assertNotInstalled()
        self.assertIsNone(self.current_saver())

    def test_another_current_saver_is_left_alone(self):
        other = r"C:\windows\system32\other.scr"
        self.wine.reg_add(DESKTOP, "SCRNSAVE.EXE", other)
        try:
            self.install()
            self.assertEqual(self.current_saver(), other)
            self.uninstall()
            self.assertNotInstalled()
            self.assertEqual(self.current_saver(), other)
        finally:
            self.wine.reg_delete(DESKTOP, "SCRNSAVE.EXE")


if __name__ == "__main__":
    unittest.main()
