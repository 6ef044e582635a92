#!/usr/bin/env python3
"""The bash completion that the package installs: what it offers for a line typed so far, run in
a real bash as readline would call it (the line cut into words at blanks and at the colon).

    test_completion.py COMPLETION_SCRIPT"""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = None

# Called with the line typed: the words as bash makes them (COMP_WORDBREAKS keeps ":" apart), the
# completion function, then the candidates one a line.
DRIVER = r'''
source "$1" || exit 1
line=$2
COMP_LINE=$line
COMP_POINT=${#line}
COMP_WORDS=()
word=""
for ((k = 0; k < ${#line}; k++)); do
  c=${line:k:1}
  if [[ $c == " " ]]; then
    [ -n "$word" ] && COMP_WORDS+=("$word")
    word=""
  elif [[ $c == ":" ]]; then
    [ -n "$word" ] && COMP_WORDS+=("$word")
    COMP_WORDS+=(":")
    word=""
  else
    word+=$c
  fi
done
if [ -n "$word" ] || [[ $line == *" " ]]; then COMP_WORDS+=("$word"); fi
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
compopt() { :; }
_vantorel
printf '%s\n' "${COMPREPLY[@]}"
'''


class Completion(unittest.TestCase):
    def offers(self, line, cwd):
        done = subprocess.run(["bash", "-c", DRIVER, "bash", SCRIPT, line], capture_output=True, text=True,
                              cwd=cwd, check=True)
        return sorted(filter(None, done.stdout.split("\n")))

    def test_commands_options_and_their_values(self):
        with tempfile.TemporaryDirectory() as folder:
            os.makedirs(os.path.join(folder, "photos", "2026"))
            os.makedirs(os.path.join(folder, "backup"))
            open(os.path.join(folder, "copies.json"), "w").close()
            cases = [
                ("vantorel f", ["find"]),
                ("vantorel ", ["backup/", "clean", "find", "photos/"]),  # a command, or a folder for the window
                ("vantorel --v", ["--version"]),
                ("vantorel find --u", ["--unique"]),
                ("vantorel find --mi", ["--min-size"]),
                ("vantorel find --mask ", []),  # a mask of the user's own
                ("vantorel find ph", ["photos/"]),
                ("vantorel find photos/", ["photos/2026/"]),
                ("vantorel find c", []),  # find takes folders only
                ("vantorel clean c", ["copies.json"]),  # clean takes a list, too
                ("vantorel clean --a", ["--across", "--act"]),
                ("vantorel clean --act h", ["hardlink"]),
                ("vantorel clean --act ", ["clone", "delete", "hardlink", "trash"]),
                ("vantorel clean --keep ", ["first", "folder:", "newest", "oldest", "shortest"]),
                ("vantorel clean --keep folder:b", ["backup/"]),  # readline keeps "folder:"
                ("vantorel clean --keep folder:photos/", ["photos/2026/"]),
                ("vantorel clean --keep oldest --protect p", ["photos/"]),
                ("vantorel clean --keep oldest --act trash --dr", ["--dry-run"]),
                ("vantorel find --act ", ["clone", "delete", "hardlink", "trash"]),
            ]
            for line, wanted in cases:
                with self.subTest(line=line):
                    self.assertEqual(self.offers(line, folder), wanted)
            self.assertEqual(subprocess.run(["bash", "-n", SCRIPT]).returncode, 0)


if __name__ == "__main__":
    SCRIPT = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
