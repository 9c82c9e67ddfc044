# SPDX-License-Identifier: MIT
"""scripts/debian-changelog, which writes the package's change log from CHANGELOG.md: what it
keeps, the form dpkg and lintian want, and the mistakes in CHANGELOG.md it refuses."""

import os
import re
import subprocess
import tempfile
import unittest

SOURCE = os.environ.get("VELQUINE_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(SOURCE, "scripts", "debian-changelog")
MAINTAINER = "velquine developers <velquine@brivantel.example>"

TWO_RELEASES = """# Changelog

Some words about the file, with a [link](https://example.com/).

## [Unreleased]

### Added
- Something not yet released.

## [1.1.0] - 2027-02-03

### Added

- A `--speed` option, see [the man page](docs/velquine.6) and **this**, with a long sentence
  that goes on over a second line of the Markdown source and then well past the eighty
  columns that lintian allows in a Debian change log, so that it has to be wrapped.
  - A nested point.

### Fixed

- The pointer comes back.

## 1.0.0 - 2026-12-18

- The first release.

[Unreleased]: https://example.com/compare/v1.1.0...HEAD
[1.1.0]: https://example.com/compare/v1.0.0...v1.1.0
"""


class DebianChangelogTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)
        self.output = os.path.join(self.directory.name, "changelog")

    def convert(self, markdown, version, *extra):
        source = os.path.join(self.directory.name, "CHANGELOG.md")
        with open(source, "w", encoding="utf-8") as f:
            f.write(markdown)
        return subprocess.run([SCRIPT, source, "--version", version, "--maintainer", MAINTAINER,
                               "--output", self.output, *extra],
                              capture_output=True, text=True)

    def parsed(self):
        out = subprocess.run(["dpkg-parsechangelog", "-l", self.output, "--all",
                              "--format", "rfc822"], check=True, capture_output=True,
                             text=True).stdout
        return [dict(re.findall(r"^(\w[\w-]*): (.*)$", entry, re.M))
                for entry in out.strip().split("\n\n")]

    def test_released_versions_become_entries_newest_first_in_debian_form(self):
        result = self.convert(TWO_RELEASES, "1.1.0")
        self.assertEqual(result.returncode, 0, result.stderr)
        entries = self.parsed()
        self.assertEqual([e["Version"] for e in entries], ["1.1.0", "1.0.0"])
        self.assertEqual([e["Date"] for e in entries],
                         ["Wed, 03 Feb 2027 00:00:00 +0000", "Fri, 18 Dec 2026 00:00:00 +0000"])
        self.assertEqual({(e["Source"], e["Distribution"], e["Urgency"], e["Maintainer"])
                          for e in entries},
                         {("velquine", "unstable", "medium", MAINTAINER)})
        with open(self.output, encoding="utf-8") as f:
            text = f.read()
        self.assertNotIn("not yet released", text)
        self.assertNotIn("example.com", text, "links keep their text only")
        for mark in ("`", "**", "]("):
            self.assertNotIn(mark, text)
        self.assertIn("  * A --speed option, see the man page and this, with", text)
        self.assertIn("\n    - A nested point.\n", text)
        self.assertRegex(text, r"\n  Added:\n  \* A --speed")
        self.assertRegex(text, r"\n  Fixed:\n  \* The pointer comes back.\n")
        change_lines = [line for line in text.splitlines() if not line.startswith(" -- ")]
        self.assertLessEqual(max(map(len, change_lines)), 80)
        self.assertIn("wrapped.", text, "no word is lost in the wrapping")

    def test_the_newest_entry_carries_the_package_version_of_its_release(self):
        result = self.convert(TWO_RELEASES, "1.1.0", "--package-version", "1.1.0+deb13")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual([e["Version"] for e in self.parsed()], ["1.1.0+deb13", "1.0.0"])
        for wrong in ("1.2.0+deb13", "1.1.0deb13", "1.1.0+"):
            with self.subTest(wrong):
                if os.path.exists(self.output):
                    os.remove(self.output)
                result = self.convert(TWO_RELEASES, "1.1.0", "--package-version", wrong)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("is not the project's", result.stderr)
                self.assertFalse(os.path.exists(self.output))

    def test_mistakes_in_changelog_md_fail_and_write_nothing(self):
        cases = [
            ("the project moved on", TWO_RELEASES, "1.2.0", "latest release is 1.1.0 but the project's version is 1.2.0"),
            ("the project is behind", TWO_RELEASES, "1.0.0", "latest release is 1.1.0"),
            ("only unreleased work", "## [Unreleased]\n- a\n", "1.0.0", "no released version"),
            ("a release without a date", "## [1.0.0]\n- a\n", "1.0.0", "has no date"),
            ("a date that is not one", "## [1.0.0] - 2026-13-01\n- a\n", "1.0.0", "is not a date"),
            ("older above newer", "## [1.0.0] - 2026-12-18\n- a\n## [1.1.0] - 2027-01-01\n- b\n",
             "1.0.0", "is not newer"),
            ("dates going backwards", "## [1.1.0] - 2026-01-01\n- a\n## [1.0.0] - 2026-12-18\n- b\n",
             "1.1.0", "is dated before"),
        ]
        for name, markdown, version, message in cases:
            with self.subTest(name):
                result = self.convert(markdown, version)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertFalse(os.path.exists(self.output))


if __name__ == "__main__":
    unittest.main()
