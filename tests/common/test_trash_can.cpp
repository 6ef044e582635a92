// The freedesktop.org trash written from descriptors: names of any bytes and a thousand equal
// names there and back through the desktop's own restore (gio), a top-folder trash on a second
// file system, a trash that cannot be written or a full disk, and a name or a folder swapped at
// the instant of the move.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "common/fd_io.h"
#include "common/file_acts.h"
#include "common/trash_can.h"
#include "real_faults.h"
#include "temp_dir.h"

using vr::test::read_file;
using vr::test::TempDir;

namespace {

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

vr::Result<vr::Trashed, vr::TrashError> trash(vr::TrashCan& can, const std::string& path) {
  auto opened = vr::open_reached(path);
  if (!opened) return vr::TrashError{vr::TrashFault::failed, 0};
  return can.trash(opened.value(), nullptr);
}

// The Path= line of a .trashinfo.
std::string info_path_line(const std::string& info) {
  const std::string text = read_file(info);
  const std::size_t at = text.find("\nPath=");
  return at == std::string::npos ? std::string() : text.substr(at + 6, text.find('\n', at + 1) - at - 6);
}

bool tool_here(const char* name) {
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string hex(const std::string& bytes) {
  static const char* const digits = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    out += digits[static_cast<unsigned char>(c) >> 4];
    out += digits[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

// The Path of every .trashinfo in the folder, decoded by Python's own URI decoding (an
// independent reading of the trash specification), each in hexadecimal, sorted.
std::vector<std::string> decoded_paths(const TempDir& dir, const std::string& info) {
  const std::string out = dir / "decoded.txt";
  const std::string script =
      "import os,sys,urllib.parse\n"
      "for f in sorted(n for n in os.listdir(sys.argv[1]) if n.endswith('.trashinfo')):\n"
      "  t = open(os.path.join(sys.argv[1], f), 'rb').read().decode('ascii')\n"
      "  p = [l[5:] for l in t.split('\\n') if l.startswith('Path=')][0]\n"
      "  print(urllib.parse.unquote_to_bytes(p).hex())\n";
  const std::string script_file = dir.write("decode.py", script);
  if (std::system(("python3 '" + script_file + "' '" + info + "' > '" + out + "'").c_str()) != 0) return {};
  std::vector<std::string> paths;
  const std::string text = read_file(out);
  for (std::size_t from = 0, end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
    paths.push_back(text.substr(from, end - from));
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Runs the shell commands with the desktop's tools on a session bus of its own, HOME at home;
// false when they cannot run here.
bool with_gio(const TempDir& dir, const std::string& home, const std::string& commands) {
  const std::string runtime = dir / "runtime";
  ::mkdir(runtime.c_str(), 0700);
  const std::string line = "cd '" + home + "' && HOME='" + home + "' XDG_DATA_HOME='" + home +
                           "/.local/share' XDG_RUNTIME_DIR='" + runtime +
                           "' timeout 300 dbus-run-session -- sh -c '" + commands + "' >/dev/null 2>&1";
  return std::system(line.c_str()) == 0;
}

// Everything in the home trash restored by `gio trash --restore`.
constexpr const char* kRestoreAll =
    "gio trash --list > list.txt && grep \"^trash:///\" list.txt | cut -f1 | "
    "xargs -r -d \"\\n\" gio trash --restore";

}  // namespace

TEST(TrashCan, PathsArePercentEncodedByteForByte) {
  EXPECT_EQ(vr::trash_path_text("/home/u/a-b_c.d~/x"), "/home/u/a-b_c.d~/x");
  EXPECT_EQ(vr::trash_path_text("/100% sure.txt"), "/100%25%20sure.txt");
  EXPECT_EQ(vr::trash_path_text("/Sale 50%20off"), "/Sale%2050%2520off");
  EXPECT_EQ(vr::trash_path_text("/line\nbreak"), "/line%0Abreak");
  EXPECT_EQ(vr::trash_path_text("/lat\xe9in"), "/lat%E9in");
  EXPECT_EQ(vr::trash_path_text("/ё"), "/%D1%91");
  EXPECT_EQ(vr::trash_date_text(0).size(), std::string("1970-01-01T00:00:00").size());
}

// Every name comes back where it was, with its bytes, through the desktop's restore; a sibling
// whose name the old trash confused with a non-UTF-8 one is never touched.
TEST(TrashCan, NamesOfAnyBytesAndAThousandEqualNamesComeBack) {
  TempDir dir;
  const std::string home = dir.mkdir("home");
  const std::string data = dir.mkdir("home/.local/share");
  vr::TrashCan can(data + "/Trash");
  const std::vector<std::string> names = {"100% sure.txt",  "Sale 50%20off.txt", "line\nbreak.txt",
                                          "tab\tand blank", "lat\xe9in.txt",     "x\xff",
                                          "пробел и ё.txt", "#hash?&=.txt",      ".hidden"};
  std::map<std::string, std::string> files;  // path -> bytes
  for (std::size_t i = 0; i < names.size(); ++i) {
    files[dir.write("home/tree/" + names[i], "file " + std::to_string(i))] = "file " + std::to_string(i);
  }
  for (int i = 0; i < 1000; ++i) {
    files[dir.write("home/tree/d" + std::to_string(i) + "/same.txt", "copy " + std::to_string(i))] =
        "copy " + std::to_string(i);
  }
  const std::string sibling = dir.write("home/tree/x\xef\xbf\xbd", "a unique file");

  for (const auto& [path, bytes] : files) {
    const auto trashed = trash(can, path);
    ASSERT_TRUE(trashed) << path;
    EXPECT_EQ(read_file(trashed.value().file), bytes);
    EXPECT_EQ(info_path_line(trashed.value().info), vr::trash_path_text(path));
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  EXPECT_EQ(read_file(sibling), "a unique file");
  const auto in_trash = names_in(data + "/Trash/files");
  EXPECT_EQ(in_trash.size(), files.size());
  for (const char* name : {"same.txt", "same.2.txt", "same.1000.txt"}) {
    EXPECT_TRUE(std::binary_search(in_trash.begin(), in_trash.end(), name)) << name;
  }
  // A second trash object knows nothing of the names given: it finds the next free one.
  const std::string more = dir.write("home/tree/d1000/same.txt", "copy 1000");
  vr::TrashCan again(data + "/Trash");
  ASSERT_TRUE(trash(again, more));
  EXPECT_TRUE(std::filesystem::exists(data + "/Trash/files/same.1001.txt"));
  files[more] = "copy 1000";

  // The Path of each entry names its file byte for byte.
  std::vector<std::string> expected;
  for (const auto& [path, bytes] : files) expected.push_back(hex(path));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(decoded_paths(dir, data + "/Trash/info"), expected);

  if (!tool_here("gio") || !tool_here("dbus-run-session") || !with_gio(dir, home, "gio trash --list")) {
    GTEST_SKIP() << "the desktop's restore (gio with gvfs, dbus-run-session) cannot run here";
  }
  ASSERT_TRUE(with_gio(dir, home, kRestoreAll));
  std::vector<std::string> not_back;
  for (const auto& [path, bytes] : files) {
    if (read_file(path) != bytes) not_back.push_back(path);
  }
  EXPECT_EQ(read_file(sibling), "a unique file");
  // A name that gio does not bring back must be one it cannot bring back from its own trash
  // either (GLib 2.74 with gvfs 1.50 writes non-ASCII and control bytes of a restored name as
  // "\\xNN" text): the same names, trashed and restored by gio alone.
  std::vector<std::string> gio_alone;
  for (const std::string& path : not_back) {
    const std::string name = path.substr(path.rfind('/') + 1);
    gio_alone.push_back(dir.write("home/control/" + name, "control"));
  }
  if (!gio_alone.empty()) {
    ASSERT_TRUE(with_gio(dir, home, "gio trash control/* && " + std::string(kRestoreAll)));
  }
  for (std::size_t i = 0; i < not_back.size(); ++i) {
    EXPECT_NE(read_file(gio_alone[i]), "control")
        << "gio restores its own trash of this name, but not ours: " << not_back[i];
  }
  for (const char* ascii : {"100% sure.txt", "Sale 50%20off.txt", "#hash?&=.txt", "d999/same.txt"}) {
    EXPECT_EQ(std::count(not_back.begin(), not_back.end(), dir / ("home/tree/" + std::string(ascii))), 0)
        << ascii << " came back";
  }
  EXPECT_EQ(names_in(data + "/Trash/info"), std::vector<std::string>{});
  std::cerr << not_back.size() << " of " << files.size()
            << " names gio cannot restore from its own trash either:";
  for (const std::string& path : not_back) std::cerr << " " << hex(path.substr(path.rfind('/') + 1));
  std::cerr << "\n";
}

// A file on another file system goes to its top folder's trash, its Path relative to the top:
// .Trash/$uid where .Trash is a real sticky folder, .Trash-$uid where it is not.
TEST(TrashCan, ATopFolderTrashOnASecondFileSystem) {
  const std::string uid = std::to_string(::getuid());
  struct Case {
    const char* name;
    const char* dot_trash;  // what stands at $topdir/.Trash
    std::string trash;      // where the file goes, under the top folder
  };
  const Case cases[] = {
      {"no .Trash", "", ".Trash-" + uid},
      {"a sticky .Trash", "sticky", ".Trash/" + uid},
      {"a .Trash without the sticky bit", "plain", ".Trash-" + uid},
      {"a .Trash that is a link", "link", ".Trash-" + uid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string disk = dir.mkdir("disk");
    vr::test::SmallDisk tmpfs(disk, "1m");
    if (!tmpfs.reason().empty()) GTEST_SKIP() << tmpfs.reason();
    const std::string dot_trash = disk + "/.Trash";
    if (std::string(c.dot_trash) == "sticky") {
      ASSERT_EQ(::mkdir(dot_trash.c_str(), 01777), 0);
      ASSERT_EQ(::chmod(dot_trash.c_str(), 01777), 0);
    } else if (std::string(c.dot_trash) == "plain") {
      ASSERT_EQ(::mkdir(dot_trash.c_str(), 0777), 0);
    } else if (std::string(c.dot_trash) == "link") {
      ASSERT_EQ(::symlink(dir.mkdir("elsewhere").c_str(), dot_trash.c_str()), 0);
    }
    const std::string file = dir.write("disk/a/100% f.txt", "on the second disk");
    vr::TrashCan can(dir.mkdir("data") + "/Trash");
    const auto trashed = trash(can, file);
    ASSERT_TRUE(trashed);
    EXPECT_EQ(trashed.value().file, disk + "/" + c.trash + "/files/100% f.txt");
    EXPECT_EQ(read_file(trashed.value().file), "on the second disk");
    EXPECT_EQ(info_path_line(trashed.value().info), "a/100%25%20f.txt");
    EXPECT_TRUE(names_in(dir / "data/Trash/files").empty()) << "not in the home trash";
    EXPECT_TRUE(names_in(dir / "elsewhere").empty());
  }
}

// A trash that cannot be written, a full disk and no free inodes are reported at once: the file
// stays and no .trashinfo, empty or not, is left.
TEST(TrashCan, ATrashThatCannotBeWrittenOrAFullDisk) {
  struct Case {
    const char* name;
    const char* options;  // of the tmpfs that holds the file and the trash
    bool read_only_info;
  };
  const Case cases[] = {
      {"info/ read-only", "size=1m", true},
      {"a full disk", "size=64k", false},
      {"no free inodes", "size=1m,nr_inodes=16", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string disk = dir.mkdir("disk");
    vr::test::SmallDisk tmpfs(disk, std::string(c.options).substr(5));
    if (!tmpfs.reason().empty()) GTEST_SKIP() << tmpfs.reason();
    const std::string file = dir.write("disk/tree/f.txt", "the only copy here");
    const std::string info = dir.mkdir("disk/data/Trash/info");
    dir.mkdir("disk/data/Trash/files");
    std::unique_ptr<vr::test::ReadOnlyBind> read_only;
    if (c.read_only_info) {
      read_only = std::make_unique<vr::test::ReadOnlyBind>(info, info);
      ASSERT_TRUE(read_only->mounted());
    } else {
      // Fill what is left: the blocks with one file, or the inodes with empty ones.
      const bool blocks = std::string(c.name) == "a full disk";
      for (int i = 0; i < 1000; ++i) {
        const std::string filler = disk + "/fill" + std::to_string(i);
        vr::Fd fd(::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        if (!fd) break;
        const std::string block(4096, 'f');
        while (blocks && vr::write_all(fd.get(), block)) {
        }
        if (blocks) break;
      }
    }
    vr::TrashCan can(dir / "disk/data/Trash");
    const auto trashed = trash(can, file);
    ASSERT_FALSE(trashed);
    EXPECT_EQ(trashed.error().fault, vr::TrashFault::no_trash);
    EXPECT_EQ(read_file(file), "the only copy here");
    EXPECT_TRUE(names_in(info).empty());
    read_only.reset();
  }
}

// At the instant of the move, another file takes the name, or the folder is swapped for a link
// to a folder outside the tree with a unique file of that name: the unique file never moves.
TEST(TrashCan, ANameOrAFolderSwappedAtTheInstantOfTheMove) {
  for (const bool folder_swapped : {false, true}) {
    SCOPED_TRACE(folder_swapped ? "the folder" : "the name");
    TempDir dir;
    const std::string data = dir.mkdir("data");
    const std::string copy = dir.write("tree/b/f.txt", "equal bytes");
    const std::string outside = dir.write("outside/f.txt", "unique, outside the tree");
    vr::TrashCan can(data + "/Trash");
    auto opened = vr::open_reached(copy);
    ASSERT_TRUE(opened);
    vr::set_before_move([&] {
      if (folder_swapped) {
        std::filesystem::rename(dir / "tree/b", dir / "tree/b-real");
        std::filesystem::create_directory_symlink(dir / "outside", dir / "tree/b");
      } else {
        std::filesystem::rename(copy, dir / "tree/b/moved.txt");
        dir.write("tree/b/f.txt", "a unique file");
      }
    });
    const auto trashed = can.trash(opened.value(), nullptr);
    vr::set_before_move(nullptr);
    EXPECT_EQ(read_file(outside), "unique, outside the tree");
    if (folder_swapped) {
      // The checked file went, from the folder that was held.
      ASSERT_TRUE(trashed);
      EXPECT_EQ(read_file(trashed.value().file), "equal bytes");
      EXPECT_FALSE(std::filesystem::exists(dir / "tree/b-real/f.txt"));
    } else {
      ASSERT_FALSE(trashed);
      EXPECT_EQ(trashed.error().fault, vr::TrashFault::changed);
      EXPECT_EQ(read_file(copy), "a unique file");
      EXPECT_EQ(read_file(dir / "tree/b/moved.txt"), "equal bytes");
      EXPECT_TRUE(names_in(data + "/Trash/info").empty());
      EXPECT_TRUE(names_in(data + "/Trash/files").empty());
    }
  }
}
