"""The Debian package, built with CPack from a build tree, read back: its files, its dependencies,
what xscreensaver needs of it, and the maintainer scripts that put it into xscreensaver's list.

Reads the build tree from $VELQUINE_BUILD (already built)."""

import glob
import os
import re
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET

BUILD = os.environ.get("VELQUINE_BUILD", "")
APP_DEFAULTS = "/etc/X11/app-defaults"
ENTRY = "velquine --root"

INSTALLED = {
    "usr/bin/velquine",
    "usr/libexec/xscreensaver/velquine",
    "usr/share/xscreensaver/config/velquine.xml",
    "usr/share/man/man6/velquine.6",
    "usr/share/icons/hicolor/256x256/apps/velquine.png",
    "usr/share/icons/hicolor/scalable/apps/velquine.svg",
}

# A list in the layout of xscreensaver's app-defaults, for machines without xscreensaver.
SAMPLE_LIST = (
    "*textMode:\t\turl\n"
    "*programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "\t\t\t\tattraction --root\t\t\t    \\n\n"
    "\n"
    "*hacks.maze.name: Maze\n"
)


def run(*args, **kwargs):
    return subprocess.run(list(args), check=True, capture_output=True, text=True, **kwargs).stdout


def programs(text):
    """The entries of the *programs resource, as xscreensaver reads them."""
    joined = re.sub(r"\\\n", "", text)
    match = re.search(r"^\*programs:(.*)$", joined, re.M)
    return [e.strip() for e in match.group(1).split("\\n") if e.strip()]


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="velquine-package-")
        run("cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
            "-B", cls.work, cwd=BUILD, timeout=300)
        debs = glob.glob(os.path.join(cls.work, "velquine_*.deb"))
        assert len(debs) == 1, debs
        cls.deb = debs[0]
        cls.root = os.path.join(cls.work, "root")
        run("dpkg-deb", "-x", cls.deb, cls.root)
        cls.control = os.path.join(cls.work, "control")
        run("dpkg-deb", "-e", cls.deb, cls.control)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def field(self, name):
        return run("dpkg-deb", "-f", self.deb, name).strip()

    def test_dpkg_lists_the_installed_files_and_nothing_else(self):
        listing = run("dpkg", "-c", self.deb).splitlines()
        entries = {}
        for line in listing:
            mode, _, _, _, _, path = line.split(None, 5)
            path = path.split(" -> ")[0]
            if not mode.startswith("d"):
                entries[path[2:] if path.startswith("./") else path] = (mode, line)
        self.assertEqual(set(entries), INSTALLED, "\n".join(listing))
        self.assertEqual(entries["usr/bin/velquine"][0], "-rwxr-xr-x")
        link = entries["usr/libexec/xscreensaver/velquine"]
        self.assertTrue(link[0].startswith("l"), link[1])
        self.assertTrue(link[1].endswith(" -> ../../bin/velquine"), link[1])

    def test_the_hack_link_leads_to_the_program(self):
        hack = os.path.join(self.root, "usr/libexec/xscreensaver/velquine")
        self.assertEqual(os.path.realpath(hack), os.path.join(self.root, "usr/bin/velquine"))
        out = run(hack, "--version")
        self.assertEqual(out, "velquine %s\n" % self.field("Version"))

    def test_depends_names_every_library_the_program_links_and_its_run_time_needs(self):
        depends = {d.split()[0] for d in self.field("Depends").split(", ")}
        for needed in ("qt6-qpa-plugins", "fonts-liberation", "xdg-utils"):
            self.assertIn(needed, depends)
        # dpkg-shlibdeps wants a debian/control beside it; any will do.
        os.makedirs(os.path.join(self.work, "shlibs", "debian"), exist_ok=True)
        with open(os.path.join(self.work, "shlibs", "debian", "control"), "w") as f:
            f.write("Source: velquine\n\nPackage: velquine\nArchitecture: any\n")
        out = run("dpkg-shlibdeps", "-O", os.path.join(self.root, "usr/bin/velquine"),
                  cwd=os.path.join(self.work, "shlibs"))
        linked = {d.split()[0] for d in out.split("=", 1)[1].strip().split(", ")}
        self.assertLessEqual(linked, depends, "missing: %s" % (linked - depends))
        self.assertEqual(self.field("Package"), "velquine")
        self.assertIn("xscreensaver", self.field("Recommends"))

    def test_the_xscreensaver_description_names_the_hack_and_its_command(self):
        tree = ET.parse(os.path.join(self.root, "usr/share/xscreensaver/config/velquine.xml"))
        saver = tree.getroot()
        self.assertEqual(saver.tag, "screensaver")
        self.assertEqual(saver.get("name"), "velquine")
        self.assertEqual(saver.get("_label"), "Velquine")
        self.assertEqual([c.get("arg") for c in saver.iter("command")], ["--root"])
        self.assertGreater(len(saver.findtext("_description").split()), 10)

    @unittest.skipUnless(shutil.which("man"), "man is not installed")
    def test_the_man_page_renders_without_warnings(self):
        page = os.path.join(self.root, "usr/share/man/man6/velquine.6")
        result = subprocess.run(["man", "--warnings", "-l", page], capture_output=True,
                                text=True, env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING=""))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        for text in ("--window-id", "--root", "XSCREENSAVER_WINDOW", "/S", "/C", "programs:"):
            self.assertIn(text, result.stdout)

    def maintainer_script(self, name, directory):
        """The package's script, made to work on `directory` in place of the system's."""
        with open(os.path.join(self.control, name)) as f:
            text = f.read()
        self.assertIn(APP_DEFAULTS + "/", text)
        path = os.path.join(directory, name)
        with open(path, "w") as f:
            f.write(text.replace(APP_DEFAULTS + "/", directory + "/"))
        return path

    def lists(self):
        """Lists to try the scripts on: a small sample, and the installed ones."""
        found = [("sample", SAMPLE_LIST)]
        for name in ("XScreenSaver-nogl", "XScreenSaver-gl"):
            path = os.path.join(APP_DEFAULTS, name)
            if os.path.isfile(path):
                with open(path, encoding="latin-1") as f:
                    found.append((name, f.read()))
        return found

    def test_the_scripts_add_the_hack_to_the_end_of_xscreensavers_list_and_take_it_out(self):
        with open(os.path.join(self.control, "triggers")) as f:
            self.assertEqual(f.read().split(), ["interest-noawait", APP_DEFAULTS])
        for name, original in self.lists():
            with self.subTest(list=name), tempfile.TemporaryDirectory() as directory:
                target = os.path.join(directory, "XScreenSaver-nogl")
                with open(target, "w", encoding="latin-1") as f:
                    f.write(original)
                postinst = self.maintainer_script("postinst", directory)
                postrm = self.maintainer_script("postrm", directory)

                def read():
                    with open(target, encoding="latin-1") as f:
                        return f.read()

                run("sh", postinst, "configure", "")
                added = read()
                self.assertEqual(programs(added), programs(original) + [ENTRY])
                # Nothing else changes but the continuation of the line that was the last.
                line = "\t\t\t\t%s\t\t\t\t    \\n" % ENTRY
                self.assertEqual(added.replace("\\\n" + line + "\n", "\n", 1), original)
                run("sh", postinst, "triggered", APP_DEFAULTS)
                run("sh", postinst, "configure", "1.0.0")
                self.assertEqual(read(), added, "a second run adds nothing")
                run("sh", postrm, "upgrade", "1.0.0")
                self.assertEqual(read(), added, "an upgrade keeps the entry")
                run("sh", postrm, "remove")
                self.assertEqual(read(), original)
                run("sh", postrm, "purge")
                self.assertEqual(read(), original)


if __name__ == "__main__":
    unittest.main()
