# SPDX-License-Identifier: MIT
"""The Debian package, built with CPack from a build tree, read back: its files, its dependencies,
what xscreensaver needs of it, the maintainer scripts that take the 1.0.0 package's line out of
xscreensaver's system-wide list again, its copyright file and change log, and what lintian says
of it; and the package installed, upgraded from 1.0.0 and removed for real, in a throw-away copy
of this system, leaving xscreensaver-data's files as dpkg installed them.

Reads the build tree from $VELQUINE_BUILD (already built) and the sources from $VELQUINE_SOURCE."""

import configparser
import glob
import gzip
import os
import re
import shutil
import stat
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET

BUILD = os.environ.get("VELQUINE_BUILD", "")
SOURCE = os.environ.get("VELQUINE_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
MAINTAINER = "velquine developers <velquine@brivantel.example>"
DOC = "usr/share/doc/velquine"
APP_DEFAULTS = "/etc/X11/app-defaults"
ENTRY = "velquine --root"
# The maintainer scripts of the 1.0.0 package, which added ENTRY to xscreensaver's list.
RELEASE_1_0_0 = os.path.join(os.path.dirname(os.path.abspath(__file__)), "velquine-1.0.0")

INSTALLED = {
    "usr/bin/velquine",
    "usr/libexec/velquine/velquine",
    "usr/libexec/xscreensaver/velquine",
    "usr/share/xscreensaver/config/velquine.xml",
    "usr/share/applications/screensavers/velquine.desktop",
    "usr/share/applications/velquine-kwin.desktop",
    "usr/lib/systemd/user/velquine-idle.service",
    "usr/share/man/man6/velquine.6.gz",
    "usr/share/icons/hicolor/256x256/apps/velquine.png",
    "usr/share/icons/hicolor/scalable/apps/velquine.svg",
    DOC + "/copyright",
    DOC + "/changelog.gz",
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


def protocol_notice(path):
    """A Wayland protocol description's notice: its holders ("2017 Name"), then its terms, a
    line each as it gives them, blank lines between paragraphs."""
    with open(path, encoding="utf-8") as f:
        notice = re.search(r"<copyright>\n(.*?)\n\s*</copyright>", f.read(), re.S).group(1)
    lines = [line.strip() for line in notice.split("\n")]
    holders = [line[len("Copyright © "):] for line in lines if line.startswith("Copyright © ")]
    terms = lines[len(holders):]
    while terms and not terms[0]:
        terms.pop(0)
    return holders, terms


def paragraphs(text):
    """The paragraphs of a deb822 file (a copyright file), as dicts; continuation lines kept."""
    found = []
    for block in re.split(r"\n\s*\n", text.strip()):
        fields = {}
        for line in block.splitlines():
            if line[:1] in (" ", "\t"):
                fields[name] += "\n" + line[1:]
            else:
                name, _, value = line.partition(":")
                fields[name] = value.strip()
        found.append(fields)
    return found


def programs(text):
    """The entries of the *programs resource, as xscreensaver reads them."""
    joined = re.sub(r"\\\n", "", text)
    match = re.search(r"^\*programs:(.*)$", joined, re.M)
    return [e.strip() for e in match.group(1).split("\\n") if e.strip()]


def file_mode(path):
    return stat.filemode(os.stat(path).st_mode)


def desktop_entry(path):
    """The [Desktop Entry] fields of a .desktop file, their names' case kept."""
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(path)
    return entry["Desktop Entry"]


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
        self.assertEqual(entries["usr/libexec/velquine/velquine"][0], "-rwxr-xr-x")
        link = entries["usr/libexec/xscreensaver/velquine"]
        self.assertTrue(link[0].startswith("l"), link[1])
        self.assertTrue(link[1].endswith(" -> ../../bin/velquine"), link[1])

    def test_the_hack_link_leads_to_the_program(self):
        hack = os.path.join(self.root, "usr/libexec/xscreensaver/velquine")
        self.assertEqual(os.path.realpath(hack), os.path.join(self.root, "usr/bin/velquine"))
        out = run(hack, "--version")
        # The package's version is the program's, with the release it is built for (+deb13).
        self.assertEqual(out, "velquine %s\n" % re.sub(r"\+deb\d+$", "", self.field("Version")))

    def test_depends_names_every_library_the_program_links_and_its_run_time_needs(self):
        depends = {d.split()[0] for d in self.field("Depends").split(", ")}
        for needed in ("qt6-qpa-plugins", "qt6-wayland", "fonts-liberation", "xdg-utils"):
            self.assertIn(needed, depends)
        # Only Qt's public interfaces: no pin to one Qt version.
        self.assertFalse(depends & {"qt6-base-abi", "qt6-base-private-abi"}, depends)
        # dpkg-shlibdeps wants a debian/control beside it; any will do.
        os.makedirs(os.path.join(self.work, "shlibs", "debian"), exist_ok=True)
        with open(os.path.join(self.work, "shlibs", "debian", "control"), "w") as f:
            f.write("Source: velquine\n\nPackage: velquine\nArchitecture: any\n")
        out = run("dpkg-shlibdeps", "-O", os.path.join(self.root, "usr/bin/velquine"),
                  os.path.join(self.root, "usr/libexec/velquine/velquine"), cwd=os.path.join(self.work, "shlibs"))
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

    def test_the_mate_screensaver_theme_runs_the_hack_from_where_the_host_runs_hacks(self):
        path = os.path.join(self.root, "usr/share/applications/screensavers/velquine.desktop")
        self.assertEqual(file_mode(path), "-rw-r--r--")
        fields = desktop_entry(path)
        # mate-screensaver runs only programs of its hack folders, /usr/libexec/xscreensaver
        # among them, and lists the theme only where TryExec names a program.
        self.assertEqual(fields["Exec"], "/usr/libexec/xscreensaver/velquine --root")
        self.assertEqual(fields["TryExec"], "/usr/libexec/xscreensaver/velquine")
        self.assertEqual(fields["Type"], "Application")
        self.assertIn("Screensaver", fields["Categories"].split(";"))
        self.assertEqual(fields["Name"], "Velquine")
        if shutil.which("desktop-file-validate"):
            # A hint that Screensaver is no main menu category is all it may say, as of the
            # host's own files.
            said = run("desktop-file-validate", path).splitlines()
            self.assertEqual([line for line in said if ": hint: " not in line], [])

    def test_the_kwin_entry_names_the_program_at_its_real_path_and_the_screenshot_interface(self):
        path = os.path.join(self.root, "usr/share/applications/velquine-kwin.desktop")
        self.assertEqual(file_mode(path), "-rw-r--r--")
        fields = desktop_entry(path)
        # KWin matches Exec against the caller's executable, links resolved: the saver in
        # libexec/velquine/ that the launcher in bin/ becomes, never a link or the launcher.
        self.assertEqual(fields["Exec"].split()[0], "/usr/libexec/velquine/velquine")
        self.assertEqual(fields["X-KDE-DBUS-Restricted-Interfaces"], "org.kde.KWin.ScreenShot2")
        self.assertEqual(fields["NoDisplay"], "true")
        self.assertEqual(fields["Type"], "Application")
        if shutil.which("desktop-file-validate"):
            self.assertEqual(run("desktop-file-validate", path), "")

    @unittest.skipUnless(shutil.which("man"), "man is not installed")
    def test_the_man_page_renders_without_warnings(self):
        page = os.path.join(self.root, "usr/share/man/man6/velquine.6.gz")
        result = subprocess.run(["man", "--warnings", "-l", page], capture_output=True,
                                text=True, env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING=""))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        for text in ("--window-id", "--root", "XSCREENSAVER_WINDOW", "/S", "/C", "programs:"):
            self.assertIn(text, result.stdout)

    def maintainer_script(self, name, directory, control=None):
        """The package's script (or the 1.0.0 package's, from `control`), made to work on
        `directory` in place of the system's."""
        with open(os.path.join(control or self.control, name)) as f:
            text = f.read()
        self.assertIn(APP_DEFAULTS + "/", text)
        path = os.path.join(directory, os.path.basename(control or "") + name)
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

    def test_the_scripts_take_out_the_line_the_1_0_0_package_added_and_nothing_else(self):
        # No trigger on xscreensaver's files any more: the package never writes them.
        self.assertFalse(os.path.exists(os.path.join(self.control, "triggers")))
        # A line of velquine's that someone else wrote is not the 1.0.0 package's.
        own_line = "*programs:\t\\\n  velquine --root \\n\\\n\tmaze --root \\n\n"
        for name, original in self.lists() + [("the user's own line", own_line)]:
            with self.subTest(list=name), tempfile.TemporaryDirectory() as directory:
                target = os.path.join(directory, "XScreenSaver-nogl")

                def write(text):
                    with open(target, "w", encoding="latin-1") as f:
                        f.write(text)

                def read():
                    with open(target, encoding="latin-1") as f:
                        return f.read()

                old_postinst = self.maintainer_script("postinst", directory, RELEASE_1_0_0)
                postinst = self.maintainer_script("postinst", directory)
                postrm = self.maintainer_script("postrm", directory)

                write(original)
                run("sh", postinst, "configure", "")
                self.assertEqual(read(), original, "a new installation changes nothing")
                run("sh", old_postinst, "configure", "")
                edited = read()
                self.assertEqual(programs(edited), programs(original) + [ENTRY])
                run("sh", postinst, "configure", "1.0.0")
                self.assertEqual(read(), original, "the upgrade from 1.0.0 leaves the line in")
                run("sh", postinst, "configure", "1.0.0")
                self.assertEqual(read(), original)

                # Removed before it was configured again: the postrm cleans up the same way.
                write(edited)
                run("sh", postrm, "upgrade", "1.0.0")
                self.assertEqual(read(), edited, "an upgrade is the postinst's to finish")
                run("sh", postrm, "remove")
                self.assertEqual(read(), original)
                run("sh", postrm, "purge")
                self.assertEqual(read(), original)

    def package_1_0_0(self):
        """This package with the 1.0.0 package's maintainer scripts: what an upgrade starts from,
        as far as xscreensaver's files go."""
        tree = os.path.join(self.work, "velquine-1.0.0")
        run("dpkg-deb", "-R", self.deb, tree)
        control = os.path.join(tree, "DEBIAN", "control")
        with open(control) as f:
            text = f.read()
        with open(control, "w") as f:
            f.write(re.sub(r"^Version: .*$", "Version: 1.0.0", text, flags=re.M))
        for name in ("postinst", "postrm", "triggers"):
            shutil.copy(os.path.join(RELEASE_1_0_0, name), os.path.join(tree, "DEBIAN", name))
            os.chmod(os.path.join(tree, "DEBIAN", name), 0o755 if name != "triggers" else 0o644)
        path = os.path.join(self.work, "velquine-1.0.0.deb")
        run("dpkg-deb", "--root-owner-group", "-b", tree, path)
        return path

    def in_copy_of_system(self, script):
        """Runs the shell script `script` as root in a copy of this system that lasts as long as
        the test: an overlay of / in a mount namespace of its own, where dpkg installs for real
        and nothing outside changes. The test's work folder is seen there as it is here, since
        an overlay of / holds nothing of a /tmp that is a file system of its own (Debian 13)."""
        result = subprocess.run(
            ["unshare", "--mount", "sh", "-ec", """
                mount -t overlay velquine-package -o "lowerdir=/,upperdir=$1/up,workdir=$1/work" "$1/root"
                mount --rbind /dev "$1/root/dev"
                mount -t proc proc "$1/root/proc"
                mount -t tmpfs tmpfs "$1/root/run"
                mkdir -p "$1/root$3"
                mount --bind "$3" "$1/root$3"
                exec chroot "$1/root" sh -ec "$2"
                """, "sh", self.system_copy, script, self.work],
            capture_output=True, text=True, errors="replace", timeout=300,
            env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        self.assertEqual(result.returncode, 0, script + "\n" + result.stdout + result.stderr)
        return result.stdout

    @unittest.skipUnless(os.getuid() == 0, "needs root, for dpkg and the copy of the system")
    @unittest.skipUnless(os.path.isfile(os.path.join(APP_DEFAULTS, "XScreenSaver-nogl")),
                         "xscreensaver-data is not installed")
    def test_an_upgrade_from_1_0_0_leaves_xscreensaver_data_as_dpkg_installed_it(self):
        self.system_copy = tempfile.mkdtemp(prefix="velquine-system-")
        self.addCleanup(shutil.rmtree, self.system_copy, ignore_errors=True)
        for name in ("up", "work", "root"):
            os.mkdir(os.path.join(self.system_copy, name))
        listed = os.path.join(APP_DEFAULTS, "XScreenSaver-nogl")
        original = os.path.join(self.work, "XScreenSaver-nogl")   # kept beside the copy

        def verify():
            return self.in_copy_of_system("dpkg --verify xscreensaver-data || true")

        def the_list():
            return self.in_copy_of_system("cat " + listed)

        def the_list_as_it_was():
            self.in_copy_of_system("diff -u %s %s" % (original, listed))

        # The copy starts without velquine, whatever this machine has installed.
        self.in_copy_of_system("dpkg --purge velquine >/dev/null 2>&1 || true")
        if verify():
            self.skipTest("xscreensaver-data's files differ from its package's here already:\n" +
                          verify())
        self.in_copy_of_system("cp %s %s" % (listed, original))
        old = self.package_1_0_0()
        self.in_copy_of_system("dpkg -i %s >/dev/null" % old)
        self.assertIn("c " + listed, verify(), "the 1.0.0 package edits the list")
        self.assertEqual(programs(the_list())[-1], ENTRY)

        self.in_copy_of_system("dpkg -i %s >/dev/null" % self.deb)
        self.assertEqual(verify(), "")
        the_list_as_it_was()
        self.in_copy_of_system("dpkg --purge velquine >/dev/null")
        self.assertEqual(verify(), "")

        # A new installation, and its removal, touch none of it; apt finds every dependency on
        # this release, the installed files are as the package has them, and a purge leaves
        # none of them.
        self.in_copy_of_system("apt-get install -s --no-download %s" % self.deb)
        self.in_copy_of_system("dpkg -i %s >/dev/null && test -x /usr/bin/velquine" % self.deb)
        self.assertEqual(verify(), "")
        self.assertEqual(self.in_copy_of_system("dpkg --verify velquine"), "")
        self.in_copy_of_system("dpkg --remove velquine >/dev/null && dpkg --purge velquine >/dev/null")
        self.assertEqual(verify(), "")
        the_list_as_it_was()
        left = self.in_copy_of_system("for f in %s; do [ ! -e /$f ] || echo $f; done; "
                                      "dpkg -s velquine 2>/dev/null || true" % " ".join(sorted(INSTALLED)))
        self.assertEqual(left, "")

    def test_lintian_finds_no_error_and_no_warning(self):
        # Informational and pedantic tags are shown for the reader but do not fail the test.
        result = subprocess.run(["lintian", "--display-info", "--pedantic", self.deb],
                                capture_output=True, text=True, timeout=300)
        tags = [line for line in result.stdout.splitlines() if re.match(r"[A-Z]: ", line)]
        self.assertEqual([t for t in tags if t[0] in "EW"], [],
                         "\n".join(tags) + result.stderr)
        self.assertEqual(self.field("Maintainer"), MAINTAINER)

    def test_shipped_files_are_compressed_at_the_highest_level_without_name_or_time(self):
        for path in ("usr/share/man/man6/velquine.6.gz", DOC + "/changelog.gz"):
            with self.subTest(path=path), open(os.path.join(self.root, path), "rb") as f:
                header = f.read(10)
                # Magic, deflate, no flags (so no file name), mtime 0, "maximum compression".
                self.assertEqual(header[:4], b"\x1f\x8b\x08\x00", path)
                self.assertEqual(header[4:8], b"\0\0\0\0", "the time is in the header")
                self.assertEqual(header[8], 2, "not compressed with -9")

    def test_the_copyright_file_is_machine_readable_and_holds_the_licence(self):
        with open(os.path.join(self.root, DOC, "copyright"), encoding="utf-8") as f:
            header, *rest = paragraphs(f.read())
        self.assertEqual(header["Format"],
                         "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
        self.assertEqual(header["Upstream-Name"], "velquine")
        self.assertEqual(header["Upstream-Contact"], MAINTAINER)
        files = {p["Files"]: p for p in rest if "Files" in p}
        licences = {p["License"].split("\n")[0]: p["License"] for p in rest if "Files" not in p}
        # Everything, and the pictures by name, since they are what a reader asks about.
        self.assertLessEqual({"*", "assets/*"}, set(files))
        with open(os.path.join(SOURCE, "LICENSE"), encoding="utf-8") as f:
            title, _, holder, _, *terms = f.read().splitlines()
        self.assertEqual(title, "MIT License")
        for pattern, paragraph in files.items():
            with self.subTest(files=pattern):
                self.assertTrue(glob.glob(os.path.join(SOURCE, pattern)), "matches nothing")
                name = paragraph["License"].split("\n")[0]
                self.assertIn(name, licences, "a licence named but not given")
                text = [line if line != "." else "" for line in licences[name].split("\n")[1:]]
                if pattern.endswith(".xml"):
                    # A protocol of others' that the program's code is made from: its own
                    # holders and terms, as its notice gives them.
                    holders, notice = protocol_notice(os.path.join(SOURCE, pattern))
                    self.assertEqual(paragraph["Copyright"].split("\n"), holders)
                    self.assertEqual(text, notice)
                    continue
                self.assertEqual("Copyright (c) " + paragraph["Copyright"], holder)
                self.assertEqual(text, terms, "the licence text differs from LICENSE")

    def test_every_protocol_of_others_in_the_tree_is_in_the_copyright_file(self):
        with open(os.path.join(self.root, DOC, "copyright"), encoding="utf-8") as f:
            named = {p["Files"] for p in paragraphs(f.read()) if "Files" in p}
        shipped = {os.path.relpath(path, SOURCE)
                   for path in glob.glob(os.path.join(SOURCE, "runtime", "**", "protocol", "*.xml"), recursive=True)}
        self.assertTrue(shipped)
        self.assertLessEqual(shipped, named)

    def test_the_shipped_texts_name_the_licence(self):
        # Files whose format has comments carry the SPDX tag; the rest (the program, the
        # pictures) are covered by the copyright file that dpkg installs beside them.
        texts = {
            "usr/share/xscreensaver/config/velquine.xml": open,
            "usr/share/man/man6/velquine.6.gz": gzip.open,
        }
        for path, opener in texts.items():
            with self.subTest(path=path), opener(os.path.join(self.root, path), "rt") as f:
                self.assertIn("SPDX-License-Identifier: MIT", f.read())
        for name in ("postinst", "postrm"):
            with self.subTest(path=name), open(os.path.join(self.control, name)) as f:
                self.assertIn("SPDX-License-Identifier: MIT", f.read())

    def test_the_change_log_holds_every_release_of_changelog_md_and_begins_with_this_one(self):
        text = os.path.join(self.work, "changelog")
        with gzip.open(os.path.join(self.root, DOC, "changelog.gz"), "rb") as f, \
                open(text, "wb") as out:
            out.write(f.read())
        entries = paragraphs(run("dpkg-parsechangelog", "-l", text, "--all",
                                 "--format", "rfc822"))
        with open(os.path.join(SOURCE, "CHANGELOG.md"), encoding="utf-8") as f:
            released = re.findall(r"^## \[?(\d[^\]\s]*)", f.read(), re.M)
        # The newest entry is the package's own version: the release's with its Debian's.
        self.assertEqual(entries[0]["Version"], self.field("Version"),
                         "CHANGELOG.md's latest release is not the project's version")
        self.assertEqual([re.sub(r"\+deb\d+$", "", entries[0]["Version"])] +
                         [e["Version"] for e in entries[1:]], released)
        self.assertEqual({e["Maintainer"] for e in entries}, {MAINTAINER})
        self.assertEqual({e["Source"] for e in entries}, {"velquine"})


if __name__ == "__main__":
    unittest.main()
