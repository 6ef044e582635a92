#!/usr/bin/env python3
"""vantorel find, the real binary on real trees: its outputs read back, its options, exit codes,
languages, the progress line through a pseudo-terminal and a stop by a real signal.

    test_find.py VANTOREL [VANTOREL_BENCH]"""
import json
import os
import pty
import select
import signal
import subprocess
import time

from cli_support import (ProgramTest, copy_list_groups, csv_groups, json_groups, main, text_groups)

OPTIONS = "\\Software\\Vantorel\\Options"
EXCLUDED = OPTIONS + "\\UnIncoming"
MAIN = "\\Software\\Vantorel\\Main"


class FindOutputs(ProgramTest):
    def make_tree(self):
        t = {}
        t["x1"] = self.put("a/x.txt", "same text\n")
        t["x2"] = self.put("b/x.txt", "same text\n")
        t["x3"] = self.put("a/sub/deeper/y.txt", "same text\n")
        t["near"] = self.put("a/near.txt", "same texT\n")  # equal size, other last byte
        t["e1"] = self.put("a/empty1")
        t["e2"] = self.put("b/empty2")
        t["odd1"] = self.put('b/comma, "quote" and ü.dat', b"\x00\x01binary\xff" * 50)
        t["odd2"] = self.put(b"a/lat\xe9in.dat".decode("utf-8", "surrogateescape"), b"\x00\x01binary\xff" * 50)
        t["unique"] = self.put("b/unique.c", "int main;\n")
        return t

    def test_the_four_outputs_read_back_alike_and_equal_the_engines_groups(self):
        t = self.make_tree()
        text = self.program.run("find", self.tree, check_code=0)
        self.assertEqual(text.stderr, b"")
        groups = text_groups(text.stdout)
        self.assertEqual(self.sorted_groups(groups),
                         self.sorted_groups([[t["x1"], t["x2"], t["x3"]], [t["e1"], t["e2"]],
                                             [t["odd1"], t["odd2"]]]))
        nul = self.program.run("find", "-0", self.tree, check_code=0).stdout
        self.assertEqual(text_groups(nul, b"\0"), groups)

        # JSON and CSV are the window's export: each path's bytes, also those that are not UTF-8.
        shown = groups
        listed = self.program.run("find", "--json", self.tree, check_code=0).stdout
        self.assertEqual(json_groups(listed), shown)
        for group in json.loads(listed):
            for f in group:
                st = os.stat(os.fsencode(f["path"]))
                self.assertEqual(f["size"], st.st_size)
                self.assertEqual(f["modified"], time.strftime("%Y-%m-%dT%H:%M:%S+00:00", time.gmtime(st.st_mtime)))
        self.assertEqual(csv_groups(self.program.run("find", "--csv", self.tree, check_code=0).stdout), shown)

        if self.bench:  # the engine's own copy list of the same tree: the same groups in the same order
            work = self.root / "bench-work"
            work.mkdir()
            subprocess.run([self.bench, "--work", str(work), str(self.tree)], check=True, capture_output=True)
            self.assertEqual(copy_list_groups((work / "Report.txt").read_bytes()), groups)

    def test_hard_links_stay_in_their_files_group_and_links_are_not_followed(self):
        a = self.put("a/photo.jpg", "picture bytes")
        b = self.put("b/photo.jpg", "picture bytes")
        linked = bytes(self.tree / "a/photo-link.jpg")
        os.link(a, linked)
        only = self.put("c/alone.jpg", "one file, two names")
        os.link(only, bytes(self.tree / "c/alone-link.jpg"))
        outside = self.root / "outside"
        outside.mkdir()
        (outside / "photo.jpg").write_bytes(b"picture bytes")
        os.symlink(outside, self.tree / "c/to-outside")
        groups = text_groups(self.program.run("find", self.tree, check_code=0).stdout)
        self.assertEqual(self.sorted_groups(groups), [sorted([a, linked, b])])

    def test_masks_as_the_window_takes_them(self):
        txt = [self.put("a/one.txt", "t"), self.put("b/one.TXT", "t")]
        dat = [self.put("a/two.dat", "dd"), self.put("b/two.dat", "dd")]
        dll = [self.put("a/three.dll", "lll"), self.put("b/three.dll", "lll")]
        old = [self.put("a/four.old", "oooo"), self.put("b/four.old", "oooo")]

        def found(*options):
            out = self.program.run("find", *options, self.tree, check_code=0).stdout
            return self.sorted_groups(text_groups(out))

        # No settings stored: the window's default excluded masks (*.dll among them) apply, and a
        # junk file (*.old is a checked junk mask) is listed, never moved.
        self.assertEqual(found(), self.sorted_groups([txt, dat, old]))
        self.assertEqual(found("--no-default-excludes"), self.sorted_groups([txt, dat, dll, old]))
        self.assertEqual(found("--mask", "*.txt"), [sorted(txt)])  # the file's extension is lowered
        self.assertEqual(found("--mask=txt"), [sorted(txt)])
        self.assertEqual(found("--mask", "*.TXT"), [])  # the mask's is not
        self.assertEqual(found("--exclude", "*.txt", "--exclude", "*.old"), [sorted(dat)])
        self.assertTrue(all(os.path.exists(p) for p in old))

        self.program.write_settings({EXCLUDED: [("*.dat", "1"), ("*.dll", "0"), ("*.txt", "0")]})
        self.assertEqual(found(), self.sorted_groups([txt, dll, old]))
        self.assertEqual(found("--no-default-excludes", "--exclude", "*.old"), self.sorted_groups([txt, dat, dll]))

    def test_min_size_leaves_smaller_files_out(self):
        small = [self.put("a/s", "x" * 100), self.put("b/s", "x" * 100)]
        big = [self.put("a/b", "y" * 2048), self.put("b/b", "y" * 2048)]
        for size, wanted in (("100", [small, big]), ("101", [big]), ("2K", [big]), ("2049", []),
                             ("1KiB", [big]), ("0", [small, big])):
            with self.subTest(size=size):
                out = self.program.run("find", "--min-size", size, self.tree, check_code=0).stdout
                self.assertEqual(self.sorted_groups(text_groups(out)), self.sorted_groups(wanted))

    def test_across_and_unique(self):
        card = self.tree / "card"
        backup = self.tree / "backup"
        both = [self.put("card/p1.jpg", "photo 1"), self.put("backup/2026/p1.jpg", "photo 1")]
        card_twice = [self.put("card/p2.jpg", "photo two"), self.put("card/again/p2.jpg", "photo two")]
        new = self.put("card/p3.jpg", "photo three, not in the backup")
        backup_only = self.put("backup/old.jpg", "an old photo")

        def run(*options, folders=(card, backup)):
            return self.program.run("find", *options, *folders, check_code=0).stdout

        self.assertEqual(self.sorted_groups(text_groups(run())), self.sorted_groups([both, card_twice]))
        self.assertEqual(self.sorted_groups(text_groups(run("--across"))), [sorted(both)])
        self.assertEqual(sorted(run("--unique").splitlines()), sorted([new, backup_only]))
        # The files of the first folder without a copy in the others.
        self.assertEqual(sorted(run("--unique", "--across").splitlines()), sorted(card_twice + [new]))
        self.assertEqual(json_groups(run("--unique", "--across", "--json", folders=(backup, card))),
                         [[backup_only]])
        # A folder inside another is walked once; each file counts under the deepest folder given.
        self.assertEqual(self.sorted_groups(text_groups(run("--across", folders=(self.tree, backup)))),
                         [sorted(both)])
        self.assertEqual(self.sorted_groups(text_groups(run(folders=(self.tree, card, self.tree)))),
                         self.sorted_groups([both, card_twice]))

    def test_exit_codes(self):
        self.put("a/x", "copy")
        self.put("b/x", "copy")
        self.put("c/alone", "alone")
        self.assertEqual(self.program.run("find", self.tree).returncode, 0)
        self.assertEqual(self.program.run("find", "--exit-code", self.tree).returncode, 1)
        self.assertEqual(self.program.run("find", "--exit-code", self.tree / "c").returncode, 0)
        # A name no line file can hold is skipped, and said.
        self.put("c/two\nlines", "copy")
        skipped = self.program.run("find", self.tree)
        self.assertEqual(skipped.returncode, 3)
        self.assertIn(b"1 files or folders could not be read", skipped.stderr)
        self.assertEqual(len(text_groups(skipped.stdout)), 1)

        for words, message in (
                (["--bogus", self.tree], b"unknown option: --bogus"),
                (["--mask"], b"option --mask needs a value"),
                (["--across=yes", self.tree, self.tree], b"option --across takes no value"),
                (["--min-size", "12Q", self.tree], b"invalid value for --min-size: 12Q"),
                (["--min-size", "-1", self.tree], b"invalid value for --min-size: -1"),
                (["--threads", "many", self.tree], b"invalid value for --threads: many"),
                (["--json", "--csv", self.tree], b"--json and --csv cannot be used together"),
                (["-0", "--json", self.tree], b"--print0 and --json cannot be used together"),
                ([], b"no folder given"),
                (["--across", self.tree], b"--across needs two or more folders"),
                ([self.tree / "nowhere"], b"not a folder: " + bytes(self.tree / "nowhere")),
                ([self.tree / "a/x"], b"not a folder: "),
        ):
            with self.subTest(words=words):
                done = self.program.run("find", *words)
                self.assertEqual(done.returncode, 2)
                self.assertIn(message, done.stderr)
                self.assertEqual(done.stdout, b"")
        self.assertEqual(self.program.run("no-such-folder").returncode, 2)  # not the window

    def test_moves_nothing_and_writes_no_work_file(self):
        files = [self.put("a/k.old", "junk by the window's masks"), self.put("b/k.old", "junk by the window's masks"),
                 self.put("a/~temp.tmp", "t"), self.put("b/~temp.tmp", "t")]
        before = self.program.files_of_its_own()
        tree_before = sorted(str(p) for p in self.tree.rglob("*"))
        for options in ([], ["--json"], ["--unique", "--csv"]):
            self.program.run("find", *options, self.tree, check_code=0)
        self.assertEqual(self.program.files_of_its_own(), before)
        self.assertEqual(sorted(str(p) for p in self.tree.rglob("*")), tree_before)
        self.assertTrue(all(os.path.exists(p) for p in files))

    def test_help_and_version(self):
        helped = self.program.run("find", "--help", check_code=0).stdout.decode()
        for option in ("--mask", "--exclude", "--no-default-excludes", "--min-size", "--threads", "--across",
                       "--unique", "--json", "--csv", "--print0", "--exit-code", "--help"):
            self.assertIn(option, helped)
        self.assertTrue(all(len(line) <= 80 for line in helped.splitlines()), helped)
        self.assertIn("vantorel find", self.program.run("--help", check_code=0).stdout.decode())
        self.assertRegex(self.program.run("--version", check_code=0).stdout.decode(), r"^vantorel \d+\.\d+\n$")

    def test_messages_follow_the_window_or_english_when_the_locale_asks(self):
        english = b"no folder given"
        russian = "не задана папка".encode()
        french = "aucun dossier donné".encode()
        eng_file = self.program.folder / "Language" / "VR51_Eng.lvr"
        fra_file = self.program.folder / "Language" / "VR51_Fra.lvr"

        def message(lang, language_file=None):
            if language_file is not None:
                self.program.write_settings({MAIN: [("Language", str(language_file))]})
            done = self.program.run("find", env=self.program.env(LANG=lang))
            self.assertEqual(done.returncode, 2)
            return done.stderr.splitlines()[0]

        for lang, stored, wanted in (
                ("C.UTF-8", None, english), ("POSIX", None, english), ("en_GB.UTF-8", None, english),
                ("ru_RU.UTF-8", None, russian),        # nothing stored: the window's default, Russian
                ("de_DE.UTF-8", fra_file, french),     # the window's language
                ("en_US.UTF-8", fra_file, english),    # English when the locale asks for it
                ("ru_RU.UTF-8", eng_file, english),
                ("ru_RU.UTF-8", self.root / "elsewhere/VR51_Fra.lvr", russian),  # not the program's file
        ):
            with self.subTest(lang=lang, stored=stored):
                self.assertIn(wanted, message(lang, stored))
        self.assertIn(russian, self.program.run("find", env=self.program.env(LANG="C", LC_ALL="ru_RU.UTF-8")).stderr)


class FindOnATerminal(ProgramTest):
    """Runs long enough to be watched: equal sparse files read one thread at a time. (Larger ones
    fill the page cache with the pages of their holes, and the kernel's reclaim then stalls reads.)"""

    def slow_tree(self, files=4, size=512 << 20):
        for k in range(files):
            path = self.tree / f"big{k}"
            with open(path, "wb") as f:
                f.truncate(size)
        return sorted(bytes(self.tree / f"big{k}") for k in range(files))

    def spawn_on_terminal(self, args, out_path):
        pid, fd = pty.fork()
        if pid == 0:
            try:
                out = os.open(out_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
                os.dup2(out, 1)
                os.execve(str(self.program.binary), [str(self.program.binary), *map(str, args)],
                          self.program.env())
            finally:
                os._exit(127)
        return pid, fd

    def read_terminal(self, fd, until, timeout=60):
        """Reads what the program draws until until(bytes so far) holds or it ends."""
        seen = b""
        end = time.monotonic() + timeout
        while time.monotonic() < end and not until(seen):
            ready, _, _ = select.select([fd], [], [], 0.02)
            if ready:
                try:
                    data = os.read(fd, 65536)
                except OSError:
                    break
                if not data:
                    break
                seen += data
        return seen

    def test_progress_line_on_a_terminal_only(self):
        files = self.slow_tree()
        out_path = self.root / "out.txt"
        pid, fd = self.spawn_on_terminal(["find", "--threads", "1", self.tree], out_path)
        drawn = self.read_terminal(fd, lambda seen: False)
        _, status = os.waitpid(pid, 0)
        os.close(fd)
        self.assertEqual(os.waitstatus_to_exitcode(status), 0)
        self.assertEqual(self.sorted_groups(text_groups(out_path.read_bytes())), [files])
        lines = drawn.split(b"\r")
        self.assertIn(b"comparing  [", drawn)
        self.assertRegex(drawn, rb"comparing  \[[#-]{20}\] \d+%  [\d,]+( [KMG]B)?  [\d,]+( [KMG]B)?/s")
        self.assertTrue(drawn.endswith(b"\r\x1b[K"), drawn[-80:])  # gone at the end
        for line in lines[1:-1]:
            self.assertTrue(line.endswith(b"\x1b[K"), line)
            self.assertLessEqual(len(line.decode()) - 3, 79)
        # Off a terminal nothing of it is written.
        off = self.program.run("find", "--threads", "1", self.tree, check_code=0)
        self.assertEqual(off.stderr, b"")
        self.assertEqual(text_groups(off.stdout), text_groups(out_path.read_bytes()))

    def test_ctrl_c_stops_within_a_tenth_of_a_second_with_exit_130(self):
        self.slow_tree(size=1 << 30)
        out_path = self.root / "out.txt"
        pid, fd = self.spawn_on_terminal(["find", "--threads", "1", self.tree], out_path)
        self.read_terminal(fd, lambda seen: b"comparing  [" in seen)
        # No window system is loaded: no platform plugin in the process.
        with open(f"/proc/{pid}/maps") as maps:
            plugins = [line for line in maps if "/plugins/" in line]
        self.assertEqual(plugins, [])
        os.write(fd, b"\x03")  # Ctrl+C as the terminal sends it
        asked = time.monotonic()
        _, status = os.waitpid(pid, 0)
        took = time.monotonic() - asked
        rest = self.read_terminal(fd, lambda seen: False, timeout=1)
        os.close(fd)
        self.assertEqual(os.waitstatus_to_exitcode(status), 130)
        self.assertLess(took, 0.1)
        self.assertIn(b"stopped", rest)
        self.assertEqual(out_path.read_bytes(), b"")

    def test_signals_off_a_terminal(self):
        self.slow_tree(size=1 << 30)
        for sent, code in ((signal.SIGINT, 130), (signal.SIGTERM, 143)):
            with self.subTest(signal=sent):
                process = subprocess.Popen([str(self.program.binary), "find", "--threads", "1", str(self.tree)],
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.program.env())
                time.sleep(0.5)
                asked = time.monotonic()
                process.send_signal(sent)
                out, err = process.communicate(timeout=30)
                self.assertLess(time.monotonic() - asked, 0.1)
                self.assertEqual(process.returncode, code)
                self.assertEqual(out, b"")
                self.assertEqual(err, b"vantorel: stopped\n")


class WindowStart(ProgramTest):
    def test_a_folder_given_is_shown_in_the_search_field_and_nothing_is_searched(self):
        self.put("a/x", "copy")
        self.put("b/x", "copy")
        report = self.root / "start.txt"
        env = self.program.env(QT_QPA_PLATFORM="offscreen", VANTOREL_START_REPORT=str(report))
        done = self.program.run(self.tree / "a" / "..", env=env)
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = report.read_text().splitlines()
        self.assertIn("window: shown Vantorel", lines[0])
        self.assertIn(f"search folder: {self.tree}", lines)  # the real path
        self.assertFalse((self.program.folder / "Report.vrl").exists())  # no list was made


if __name__ == "__main__":
    main([FindOutputs, FindOnATerminal, WindowStart])
