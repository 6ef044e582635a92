"""What the command-line tests share: the program copied into a temporary portable folder, a home
and settings of its own, runs of the real binary, and readers of its outputs."""
import csv
import io
import json
import os
import pathlib
import shutil
import subprocess
import tempfile
import unittest

SOURCE = pathlib.Path(__file__).resolve().parents[2]
REGISTRY_HEADER = "Windows Registry Editor Version 5.00"


class Program:
    """The program in a folder of its own (portable: its work files would go there), with a home,
    data and settings folder that no other run shares."""

    def __init__(self, binary, root):
        self.root = pathlib.Path(root)
        self.folder = self.root / "program"
        self.folder.mkdir()
        self.binary = self.folder / "vantorel"
        shutil.copy2(binary, self.binary)
        shutil.copytree(SOURCE / "resources" / "Language", self.folder / "Language")
        self.home = self.root / "home"
        self.config = self.root / "config"
        self.data = self.root / "data"
        for folder in (self.home, self.config, self.data):
            folder.mkdir()

    def env(self, **more):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE", "LC_ALL", "LC_MESSAGES")}
        env.update(HOME=str(self.home), XDG_CONFIG_HOME=str(self.config), XDG_DATA_HOME=str(self.data),
                   LANG="C.UTF-8", TZ="UTC")
        env.update(more)
        return env

    def run(self, *args, env=None, stdin=None, check_code=None):
        words = [os.fsdecode(a) if isinstance(a, bytes) else str(a) for a in args]
        done = subprocess.run([str(self.binary), *words], capture_output=True,
                              env=env or self.env(), input=stdin, timeout=120)
        if check_code is not None and done.returncode != check_code:
            raise AssertionError(f"exit {done.returncode}, wanted {check_code}: {args}\n"
                                 f"stderr: {done.stderr.decode(errors='replace')}")
        return done

    def write_settings(self, keys):
        """keys: {"\\Software\\Vantorel\\Options\\UnIncoming": [("*.dat", "1")], ...}"""
        lines = [REGISTRY_HEADER]
        for key, values in keys.items():
            lines += ["", f"[HKEY_CURRENT_USER{key}]"]
            lines += [f'"{name}"="{data}"' for name, data in values]
        folder = self.config / "Vantorel"
        folder.mkdir(exist_ok=True)
        (folder / "registry.reg").write_bytes(("\r\n".join(lines) + "\r\n").encode())

    def files_of_its_own(self):
        """Everything in the program's folder and the user's folders, to see nothing was written."""
        found = []
        for folder in (self.folder, self.home, self.config, self.data):
            for path in sorted(folder.rglob("*")):
                found.append((str(path), path.stat().st_mtime_ns if path.is_file() else 0))
        return found


def text_groups(out: bytes, end=b"\n"):
    """Groups of the text (or NUL) output: a path a record, an empty record between groups."""
    if not out:
        return []
    assert out.endswith(end) and not out.endswith(end + end), out[-40:]
    return [group.split(end) for group in out[:-len(end)].split(end + end)]


def json_groups(out: bytes):
    # A byte that is not UTF-8 is written "\\udcXX": os.fsencode gives it back.
    return [[os.fsencode(f["path"]) for f in group] for group in json.loads(out.decode("utf-8"))]


def csv_groups(out: bytes):
    rows = list(csv.reader(io.StringIO(out.decode("utf-8", "surrogateescape"), newline="")))
    assert rows[0] == ["group", "path", "size", "modified"], rows[0]
    groups = []
    for number, path, _size, _modified in rows[1:]:
        if int(number) > len(groups):
            assert int(number) == len(groups) + 1
            groups.append([])
        groups[-1].append(os.fsencode(path))
    return groups


def copy_list_groups(report: bytes):
    """The groups of the engine's copy list (Report.txt): runs of copy lines with one mark."""
    groups, mark = [], None
    for line in report.split(b"\r\n")[8:]:
        if not line:
            continue
        this, _, path = line.partition(b"|")
        if this != mark or not groups:
            groups.append([])
            mark = this
        groups[-1].append(path)
    return groups


class ProgramTest(unittest.TestCase):
    binary = None
    bench = None

    def setUp(self):
        self._root = tempfile.TemporaryDirectory(prefix="vantorel-cli-")
        self.root = pathlib.Path(self._root.name)
        self.program = Program(self.binary, self.root)
        self.tree = self.root / "tree"
        self.tree.mkdir()

    def tearDown(self):
        self._root.cleanup()

    def put(self, relative, data=b""):
        path = self.tree / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data if isinstance(data, bytes) else data.encode())
        return bytes(path)

    def sorted_groups(self, groups):
        return sorted(sorted(g) for g in groups)


def main(test_classes):
    import sys
    ProgramTest.binary = sys.argv[1]
    ProgramTest.bench = sys.argv[2] if len(sys.argv) > 2 else None
    suite = unittest.TestSuite()
    for cls in test_classes:
        suite.addTests(unittest.defaultTestLoader.loadTestsFromTestCase(cls))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
