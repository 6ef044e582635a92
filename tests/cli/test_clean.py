#!/usr/bin/env python3
"""vantorel clean, the real binary on real files: each act and keep rule, a list from find whose
files changed or whose folder was swapped since, --dry-run, --protect, the question before a
delete, and a stop by Ctrl+C in the middle of a run.

    test_clean.py VANTOREL"""
import os
import pty
import select
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from cli_support import ProgramTest, main, text_groups

KEEP_CASES = ("first", "oldest", "newest", "shortest")


class Clean(ProgramTest):
    def trash_files(self):
        trash = self.program.data / "Trash"
        return sorted(os.listdir(trash / "files")) if (trash / "files").exists() else []

    def pairs(self, count, folder_a="a", folder_b="b", size=40):
        made = []
        for k in range(count):
            data = f"copy number {k:06d} ".encode().ljust(size, b"x")
            made.append((self.put(f"{folder_a}/f{k}.dat", data), self.put(f"{folder_b}/f{k}.dat", data)))
        return made

    def listed(self, *options, fmt="--json"):
        out = self.root / ("list.json" if fmt == "--json" else "list.csv")
        done = self.program.run("find", fmt, *options, self.tree, check_code=0)
        out.write_bytes(done.stdout)
        return out

    def log(self):
        path = self.program.folder / "Cleanup.txt"
        return path.read_text().splitlines() if path.exists() else []

    def test_each_act_on_a_list_and_on_a_new_search(self):
        for act in ("trash", "delete", "hardlink"):
            for source in ("list", "folder"):
                with self.subTest(act=act, source=source):
                    shutil.rmtree(self.tree)
                    self.tree.mkdir()
                    (a, b), = self.pairs(1)
                    unique = self.put("c/unique.dat", "only one")
                    where = self.listed() if source == "list" else self.tree
                    done = self.program.run("clean", "--keep", "first", "--act", act, "--yes", where)
                    self.assertEqual(done.returncode, 0, done.stderr)
                    groups = text_groups(self.program.run("find", self.tree, check_code=0).stdout)
                    self.assertTrue(os.path.exists(unique))
                    if act == "hardlink":
                        self.assertTrue(os.path.samefile(a, b))
                        self.assertEqual(groups, [])  # links are one file, no copies
                    else:
                        left = [p for p in (a, b) if os.path.exists(p)]
                        self.assertEqual(len(left), 1)
                        gone = b if left == [a] else a
                    if act == "trash":
                        name = os.path.basename(gone).decode()
                        self.assertIn(name, self.trash_files())
                        info = (self.program.data / "Trash" / "info" / f"{name}.trashinfo").read_text()
                        self.assertIn("Path=" + gone.decode(), info)
                    self.assertIn(b"Files processed: 1", done.stderr)
                    self.assertTrue(any(f"\t{act}\t" in line for line in self.log()))

    def test_each_keep_rule_keeps_its_file(self):
        now = int(time.time())
        for rule in KEEP_CASES + ("folder",):
            with self.subTest(rule=rule):
                shutil.rmtree(self.tree)
                self.tree.mkdir()
                files = {"old": self.put("x/old/it.txt", "same bytes"),
                         "new": self.put("y/it.txt", "same bytes"),
                         "short": self.put("z/i", "same bytes"),
                         "deep": self.put("w/a/very/deep/folder/it.txt", "same bytes")}
                for name, age in (("old", 3000), ("new", 10), ("short", 2000), ("deep", 1000)):
                    os.utime(files[name], (now - age, now - age))
                listing = text_groups(self.program.run("find", self.tree, check_code=0).stdout)[0]
                wanted = {"first": listing[0], "oldest": files["old"], "newest": files["new"],
                          "shortest": files["short"], "folder": files["deep"]}[rule]
                keep = rule if rule != "folder" else f"folder:{(self.tree / 'w').as_posix()}"
                self.program.run("clean", "--keep", keep, "--act", "delete", "--yes", self.tree, check_code=0)
                left = [p for p in files.values() if os.path.exists(p)]
                self.assertEqual(left, [wanted])

    def test_clone_on_a_file_system_that_shares_blocks(self):
        if os.geteuid() != 0 or not shutil.which("mkfs.btrfs"):
            self.skipTest("a btrfs loop image needs root and mkfs.btrfs")
        image, mount = self.root / "btrfs.img", self.root / "btrfs"
        mount.mkdir()
        subprocess.run(["truncate", "-s", "128M", str(image)], check=True)
        subprocess.run(["mkfs.btrfs", "-q", str(image)], check=True, capture_output=True)
        if subprocess.run(["mount", "-o", "loop", str(image), str(mount)], capture_output=True).returncode != 0:
            self.skipTest("cannot mount a loop device here")
        try:
            a, b = mount / "a.bin", mount / "b.bin"
            a.write_bytes(os.urandom(200_000))
            b.write_bytes(a.read_bytes())
            done = self.program.run("clean", "--keep", "first", "--act", "clone", mount)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(a.read_bytes(), b.read_bytes())
            self.assertFalse(os.path.samefile(a, b))  # two files, one set of blocks
            # Where no blocks are shared, nothing is touched and the reason is told.
            (c, d) = self.pairs(1)[0]
            done = self.program.run("clean", "--keep", "first", "--act", "clone", self.tree)
            self.assertEqual(done.returncode, 3)
            self.assertIn(b"skipped: 1", done.stderr)
            self.assertTrue(os.path.exists(c) and os.path.exists(d))
        finally:
            subprocess.run(["umount", "-l", str(mount)], capture_output=True)

    def test_a_list_from_another_run_is_compared_byte_for_byte_and_a_swapped_folder_is_refused(self):
        changed = (self.put("a/f1", "first pair of copies"), self.put("b/f1", "first pair of copies"))
        swapped = (self.put("c/f2", "second pair, swapped"), self.put("b/f2", "second pair, swapped"))
        kept = (self.put("a/f3", "third pair, kept as is"), self.put("b/f3", "third pair, kept as is"))
        listed = self.listed(fmt="--csv")
        # Changed since the list: the same size and modification time, other bytes.
        st = os.stat(changed[0])
        with open(changed[0], "r+b") as f:
            f.write(b"F")
        os.utime(changed[0], ns=(st.st_atime_ns, st.st_mtime_ns))
        # Swapped: the folder c moved away and a link to a folder outside the tree put in its place,
        # holding an equal file of that name.
        outside = self.root / "outside"
        outside.mkdir()
        (outside / "f2").write_bytes(b"second pair, swapped")
        os.rename(self.tree / "c", self.tree / "c-moved")
        os.symlink(outside, self.tree / "c")
        before = {p: open(p, "rb").read() for p in (*changed, swapped[1], kept[1], outside / "f2")}
        done = self.program.run("clean", "--keep", "folder:" + str(self.tree / "b"), "--act", "delete", "--yes",
                                listed)
        self.assertEqual(done.returncode, 3, done.stderr)
        self.assertIn(b"Files processed: 1", done.stderr)
        self.assertIn(b"not equal any more: 1", done.stderr)
        self.assertIn(b"linked folder: 1", done.stderr)
        for path, data in before.items():
            self.assertEqual(open(path, "rb").read(), data)  # nothing the list named was lost
        self.assertTrue(os.path.exists(self.tree / "c-moved" / "f2"))
        self.assertFalse(os.path.exists(kept[0]))  # the pair that is as it was is done

    def test_dry_run_changes_nothing_and_protect_is_honoured(self):
        made = self.pairs(3, "photos", "backup")
        listed = self.listed()
        tree_before = sorted((str(p), p.stat().st_mtime_ns) for p in self.tree.rglob("*"))
        program_before = self.program.files_of_its_own()
        done = self.program.run("clean", "--keep", "first", "--act", "delete", "--dry-run",
                                "--protect", self.tree / "backup", listed, check_code=0)
        plan = [line.split(b"\t") for line in done.stdout.splitlines()]
        self.assertEqual(len(plan), 3)
        for act, path, kept in plan:
            self.assertEqual(act, b"delete")
            self.assertIn(b"/photos/", path)
            self.assertIn(b"/backup/", kept)
        self.assertEqual(sorted((str(p), p.stat().st_mtime_ns) for p in self.tree.rglob("*")), tree_before)
        self.assertEqual(self.program.files_of_its_own(), program_before)  # no log, no journal

        # Every file under both protected folders: the groups are left as they are.
        self.program.run("clean", "--keep", "first", "--act", "delete", "--yes", "--protect", self.tree / "backup",
                         "--protect", self.tree / "photos", self.tree, check_code=0)
        self.assertTrue(all(os.path.exists(p) for pair in made for p in pair))
        # The rule keeps the oldest (in photos), but the protected file in backup is the one kept; the
        # files the rule alone would have taken are told as left, and are no fault.
        done = self.program.run("clean", "--keep", "oldest", "--act", "trash", "--protect", self.tree / "backup",
                                self.tree, check_code=0)
        self.assertIn(b"skipped: 3 (in protected folders: 3)", done.stderr)
        self.assertTrue(all(os.path.exists(b) for _, b in made))
        self.assertFalse(any(os.path.exists(a) for a, _ in made))

    def test_delete_asks_on_a_terminal_and_needs_yes_off_it(self):
        (a, b), = self.pairs(1)
        done = self.program.run("clean", "--keep", "first", "--act", "delete", self.tree, stdin=b"y\n")
        self.assertEqual(done.returncode, 2)
        self.assertIn(b"needs --yes", done.stderr)
        self.assertTrue(os.path.exists(a) and os.path.exists(b))
        self.assertEqual(self.log(), [])

        for answer, deleted in ((b"n\n", False), (b"\n", False), (b"yes\n", True)):
            with self.subTest(answer=answer):
                pid, fd = pty.fork()
                if pid == 0:
                    try:
                        os.execve(str(self.program.binary),
                                  [str(self.program.binary), "clean", "--keep", "first", "--act", "delete",
                                   str(self.tree)], self.program.env())
                    finally:
                        os._exit(127)
                seen = b""
                while b"[y/N]" not in seen:
                    ready, _, _ = select.select([fd], [], [], 10)
                    self.assertTrue(ready, seen)
                    seen += os.read(fd, 4096)
                self.assertIn(b"Delete 1 files (40) for good?", seen)
                os.write(fd, answer)
                _, status = os.waitpid(pid, 0)
                os.close(fd)
                self.assertEqual(os.waitstatus_to_exitcode(status), 0)
                self.assertEqual(os.path.exists(a) and os.path.exists(b), not deleted)
                self.assertTrue(os.path.exists(a) or os.path.exists(b))

    def test_ctrl_c_in_the_middle_loses_nothing(self):
        count = 4000
        made = self.pairs(count, size=64)
        contents = {p: open(p, "rb").read() for pair in made for p in pair}
        process = subprocess.Popen([str(self.program.binary), "clean", "--keep", "first", "--act", "delete",
                                    "--yes", str(self.tree)], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   env=self.program.env())
        log = self.program.folder / "Cleanup.txt"
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and (not log.exists() or log.read_text().count("\tdelete\t") < 20):
            time.sleep(0.005)
        asked = time.monotonic()
        process.send_signal(signal.SIGINT)
        _, err = process.communicate(timeout=60)
        self.assertLess(time.monotonic() - asked, 0.1)
        self.assertEqual(process.returncode, 130, err)
        self.assertIn(b"stopped", err)
        deleted = [p for p in contents if not os.path.exists(p)]
        self.assertGreater(len(deleted), 0)
        self.assertLess(len(deleted), count)  # stopped in the middle
        for a, b in made:
            self.assertTrue(os.path.exists(a) or os.path.exists(b))  # no set lost its last copy
            for p in (a, b):
                if os.path.exists(p):
                    self.assertEqual(open(p, "rb").read(), contents[p])
        # Every file deleted is in the log, and nothing else.
        logged = {line.split("\t")[2].encode() for line in log.read_text().splitlines() if "\tdelete\t" in line}
        self.assertEqual(logged, set(deleted))
        self.assertEqual([n for n in os.listdir(self.tree / "b") if n.startswith(".")], [])

    def test_usage_errors(self):
        (a, b), = self.pairs(1)
        listed = self.listed()
        not_a_list = self.put("c/notes.txt", "just text")
        for words, message in (
                (["--act", "trash", self.tree], b"option --keep is needed"),
                (["--keep", "first", self.tree], b"option --act is needed"),
                (["--keep", "best", "--act", "trash", self.tree], b"invalid value for --keep: best"),
                (["--keep", "folder", "--act", "trash", self.tree], b"the rule folder needs its folder"),
                (["--keep", "first:x", "--act", "trash", self.tree], b"invalid value for --keep: first:x"),
                (["--keep", "first", "--act", "shred", self.tree], b"invalid value for --act: shred"),
                (["--keep", "first", "--act", "trash"], b"no list and no folder given"),
                (["--keep", "first", "--act", "trash", listed, self.tree], b"give one list, or folders, not both"),
                (["--keep", "first", "--act", "trash", "--mask", "*.dat", listed],
                 b"--mask is for a search of folders, not for a list"),
                (["--keep", "first", "--act", "trash", not_a_list], b"not a list of copies"),
                (["--keep", "first", "--act", "trash", "--protect", self.tree / "nowhere", self.tree],
                 b"not a folder"),
                (["--keep", "folder:" + str(self.tree / "nowhere"), "--act", "trash", self.tree], b"not a folder"),
        ):
            with self.subTest(words=words):
                done = self.program.run("clean", *words)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(message, done.stderr)
        self.assertTrue(os.path.exists(a) and os.path.exists(b))
        self.assertEqual(self.log(), [])
        helped = self.program.run("clean", "--help", check_code=0).stdout.decode()
        for option in ("--keep", "--act", "--dry-run", "--protect", "--yes", "--mask", "--across"):
            self.assertIn(option, helped)


if __name__ == "__main__":
    main([Clean])
