# SPDX-License-Identifier: MIT
"""scripts/release refuses a tree with changes that are not committed, before it builds
anything or touches dist/: the release is made from the commit, so it would not hold them.
(That it makes the same bytes twice is checked by running it twice; see the README.)"""

import os
import shutil
import subprocess
import tempfile
import unittest

SOURCE = os.environ.get("VELQUINE_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))


def git(directory, *args):
    subprocess.run(["git", "-C", directory, "-c", "user.name=t", "-c", "user.email=t@t.example",
                    *args], check=True, capture_output=True)


class ReleaseTest(unittest.TestCase):
    def test_a_tree_with_changes_is_refused_and_dist_left_alone(self):
        def modified(tree):
            with open(os.path.join(tree, "CMakeLists.txt"), "a") as f:
                f.write("# changed\n")

        def staged(tree):
            modified(tree)
            git(tree, "add", "CMakeLists.txt")

        def untracked(tree):
            with open(os.path.join(tree, "notes.txt"), "w") as f:
                f.write("x\n")

        def deleted(tree):
            os.remove(os.path.join(tree, "CMakeLists.txt"))

        for change in (modified, staged, untracked, deleted):
            with self.subTest(change.__name__), tempfile.TemporaryDirectory() as tree:
                os.makedirs(os.path.join(tree, "scripts"))
                shutil.copy(os.path.join(SOURCE, "scripts", "release"),
                            os.path.join(tree, "scripts", "release"))
                with open(os.path.join(tree, "CMakeLists.txt"), "w") as f:
                    f.write("project(velquine VERSION 1.0.0)\n")
                with open(os.path.join(tree, ".gitignore"), "w") as f:
                    f.write("/dist/\n")
                os.makedirs(os.path.join(tree, "dist"))
                with open(os.path.join(tree, "dist", "SHA256SUMS"), "w") as f:
                    f.write("earlier\n")
                git(tree, "init", "-q")
                git(tree, "add", ".")
                git(tree, "commit", "-qm", "tree")
                change(tree)
                result = subprocess.run([os.path.join(tree, "scripts", "release")],
                                        capture_output=True, text=True, timeout=60)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn("not committed", result.stderr)
                with open(os.path.join(tree, "dist", "SHA256SUMS")) as f:
                    self.assertEqual(f.read(), "earlier\n")


if __name__ == "__main__":
    unittest.main()
