/*
 * Builds real folders, passes them to list_folder or list_open_folder, and checks which entries
 * come back and in what order. Names are compared through the sort text, where a folder appears in
 * brackets, so that files and folders share one ordering. What must be left out is made for real:
 * links, a fifo, a socket, a device and mounted virtual file systems. Some of these need root,
 * while the unreadable folder needs the opposite, so that listing runs in a child process that has
 * given up its rights.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>

#include "common/text.h"
#include "scan/listing.h"
#include "scan_test_support.h"
#include "temp_dir.h"

using vr::scan::list_folder;
using vr::scan::ListingEntry;
using vr::scan::on_virtual_file_system;
using vr::test::TempDir;

namespace {

// A folder "sub" and a file "[sub]" give the same text here, so a test that must tell them apart
// also has to look at is_folder.
std::vector<std::string> sort_texts(const std::vector<ListingEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& entry : entries) out.push_back(entry.sort_text());
  return out;
}

bool lists_folder(const std::vector<ListingEntry>& entries, const std::string& name) {
  return std::find(entries.begin(), entries.end(), ListingEntry{name, true}) != entries.end();
}

// A mount of a file system of the given type at target, undone when it leaves scope.
class Mount {
 public:
  Mount(const char* type, const std::string& target) : target_(target) {
    // The type doubles as the source, since these file systems have no device behind them. Without
    // root the mount is not even tried, and mounted_ stays false so that the destructor leaves the
    // target alone.
    mounted_ = vr::test::is_root() && ::mount(type, target.c_str(), type, 0, nullptr) == 0;
  }
  ~Mount() {
    // MNT_DETACH takes the mount out of the tree at once even if it is busy, where a plain unmount
    // would fail and leave it in the temporary folder.
    if (mounted_) ::umount2(target_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  std::string target_;
  bool mounted_ = false;
};

}  // namespace

// The place of "_x" shows that letters compare as lower case: "_" is 0x5F, after "A" (0x41) but
// before "a" (0x61), and it comes ahead of "A.txt".
TEST(Listing, SortedCaseInsensitivelyByTheBracketedText) {
  TempDir dir;
  for (const char* name :
       {"b.txt", "a.txt", "A.txt", "c.TXT", ".hidden", "10", "_x", "\xd0\xaf.txt", "\xd0\xb0.txt", "[sub]"}) {
    dir.write(name, "x");
  }
  dir.mkdir("sub");
  dir.mkdir("Alpha");
  dir.mkdir(".git");
  // '[' sorts before the letters and after the digits; a folder ties with a file "[sub]" and comes
  // first; "A.txt" and "a.txt" tie without case and go by bytes; Cyrillic sorts without case too.
  EXPECT_EQ(sort_texts(list_folder(dir.path())),
            (std::vector<std::string>{".hidden", "10", "[.git]", "[Alpha]", "[sub]", "[sub]", "_x", "A.txt",
                                      "a.txt", "b.txt", "c.TXT", "\xd0\xb0.txt", "\xd0\xaf.txt"}));
  const auto entries = list_folder(dir.path());
  // Positions 4 and 5 both read "[sub]", so only the flag shows that the folder came first.
  EXPECT_TRUE(entries[4].is_folder);
  EXPECT_FALSE(entries[5].is_folder);
}

TEST(Listing, OrderAgreesWithTheCaseInsensitiveCompareOnAnyBytes) {
  TempDir dir;
  // Names mixing both cases of Latin and Cyrillic letters, brackets, and bytes that are not UTF-8.
  const std::vector<std::string> pieces = {"a",        "A",        "z",        "Z",        "[",
                                           "]",        "_",        "~",        ".",        "1",
                                           "\xd0\xb0", "\xd0\x90", "\xd1\x8f", "\xd0\xaf", "\xc3\xa9",
                                           "\xc3\x89", "\xff",     "\x80",     "\xd0",     "\xe2\x82"};
  // A fixed seed gives the same names on every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::set<std::string> names;
  // The set drops repeated names, so the loop runs until 300 different ones exist, each made of
  // one to five pieces.
  while (names.size() < 300) {
    std::string name;
    const int length = 1 + static_cast<int>(random() % 5);
    for (int i = 0; i < length; ++i) name += pieces[random() % pieces.size()];
    // These two names already stand for the folder itself and its parent, so neither can be
    // created.
    if (name == "." || name == "..") continue;
    names.insert(name);
  }
  int folders = 0;
  for (const auto& name : names) {
    // The counter runs over all names and every fourth becomes a folder, 75 of the 300, which
    // mixes bracketed texts into the order.
    if (++folders % 4 == 0) {
      dir.mkdir(name);
    } else {
      dir.write(name, "");
    }
  }
  const auto entries = list_folder(dir.path());
  ASSERT_EQ(entries.size(), names.size());
  for (std::size_t i = 1; i < entries.size(); ++i) {
    SCOPED_TRACE(testing::PrintToString(entries[i - 1].sort_text()) + " / " +
                 testing::PrintToString(entries[i].sort_text()));
    // Equal is allowed, because names such as "a" and "A" tie when case is ignored.
    EXPECT_LE(vr::text::compare_ci(entries[i - 1].sort_text(), entries[i].sort_text()), 0);
  }
}

TEST(Listing, AFolderOfManyEntriesIsListedWholeEachTimeItsDescriptorIsListed) {
  TempDir dir;
  // Long names, so the kernel hands the records over in several reads.
  std::set<std::string> names;
  for (int i = 0; i < 2500; ++i) {
    const std::string name = std::to_string(i) + std::string(90, 'n');
    // The expected set holds sort texts, so the 50 names that become folders are stored with
    // brackets.
    names.insert(i % 50 == 0 ? "[" + name + "]" : name);
    if (i % 50 == 0) {
      dir.mkdir(name);
    } else {
      dir.write(name, "");
    }
  }
  const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // The second listing starts where the first left the descriptor: at its end.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    std::set<std::string> listed;
    // Both passes use the same descriptor, so the listing must leave it open and must start from
    // the beginning again; reading on from the current position would make the second pass empty.
    for (const auto& found : vr::scan::list_open_folder(fd)) listed.insert(found.entry.sort_text());
    EXPECT_EQ(listed, names);
  }
  ::close(fd);
}

TEST(Listing, LinksFifosAndSocketsAreNotListed) {
  TempDir dir;
  dir.write("real.txt", "x");
  dir.mkdir("folder");
  ASSERT_EQ(::symlink("real.txt", (dir / "link.txt").c_str()), 0);
  ASSERT_EQ(::symlink("folder", (dir / "link-folder").c_str()), 0);
  // This link leads back to the folder that holds it, so a walk that followed it would go round in
  // circles.
  ASSERT_EQ(::symlink(".", (dir / "loop").c_str()), 0);
  ASSERT_EQ(::symlink("missing", (dir / "dangling").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir / "sock";
  // sun_path is a short fixed array and the copy below has no limit of its own. Strictly less
  // leaves room for the closing zero, which the zeroed address already holds.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
  // Binding creates the socket's entry in the folder, and that entry stays after the descriptor is
  // closed.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(sock);
  if (vr::test::is_root()) {
    // Creating a device node needs root. Without it the device is left out, and the expected
    // listing is the same either way.
    ASSERT_EQ(::mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  }

  EXPECT_EQ(list_folder(dir.path()), (std::vector<ListingEntry>{{"folder", true}, {"real.txt", false}}));
}

TEST(Listing, MissingOrNonFolderGivesNothing) {
  TempDir dir;
  const std::string file = dir.write("file.txt", "x");
  EXPECT_TRUE(list_folder(dir / "missing").empty());
  EXPECT_TRUE(list_folder(file).empty());
  EXPECT_TRUE(list_folder("").empty());
}

TEST(Listing, UnreadableFolderGivesNothing) {
  TempDir dir;
  dir.write("locked/inside.txt", "x");
  dir.write("open/inside.txt", "x");
  // The unprivileged user has to pass through this folder to reach both subfolders; if it could
  // not, "open" would be unreadable too.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod((dir / "locked").c_str(), 0), 0);
  // Root reads any folder, so the listing runs as an unprivileged user in a child.
  const auto outcome = vr::scan::test::run_in_child([&]() -> std::string {
    // The change of user happens in the child only, so the parent keeps the rights it needs to put
    // the mode back.
    if (!vr::scan::test::become_nobody()) return "SKIP: cannot become an unprivileged user";
    return std::to_string(list_folder(dir / "locked").size()) + " " +
           std::to_string(list_folder(dir / "open").size());
  });
  ::chmod((dir / "locked").c_str(), 0755);
  // Checked only after the mode is restored, because a failing ASSERT leaves the test at once.
  ASSERT_FALSE(outcome.crashed);
  if (outcome.skipped) GTEST_SKIP() << outcome.text;
  // The 1 for "open" shows that listing works for this user, so the 0 for "locked" comes from its
  // mode.
  EXPECT_EQ(outcome.text, "0 1");
}

TEST(Listing, VirtualFileSystemsAreNeitherListedNorListable) {
  TempDir dir;
  dir.mkdir("plain");
  struct Case {
    const char* type;
    const char* name;
    bool is_virtual;
  };
  // Mounted afresh, so the test does not depend on what the host has mounted where.
  const Case cases[] = {
      {"proc", "proc", true},    {"sysfs", "sys", true},      {"devpts", "pts", true},
      {"devtmpfs", "dev", true}, {"cgroup2", "cgroup", true}, {"tmpfs", "tmp", false},
  };
  // Held by pointer, so growth of the vector moves no Mount and unmounts nothing early. Declared
  // after dir, so the mounts are undone before the folder is destroyed.
  std::vector<std::unique_ptr<Mount>> mounts;
  std::vector<Case> mounted;
  for (const Case& c : cases) {
    mounts.push_back(std::make_unique<Mount>(c.type, dir.mkdir(c.name)));
    // Types that this machine refuses to mount are dropped, and the test goes on with the rest.
    if (mounts.back()->mounted()) mounted.push_back(c);
  }
  if (mounted.empty()) GTEST_SKIP() << "cannot mount file systems here (needs root and mount rights)";

  const auto entries = list_folder(dir.path());
  EXPECT_TRUE(lists_folder(entries, "plain"));
  for (const Case& c : mounted) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(on_virtual_file_system(dir / c.name), c.is_virtual);
    // tmpfs is the counterexample: being a mount point is not enough to hide a folder, its file
    // system has to be virtual.
    EXPECT_EQ(lists_folder(entries, c.name), !c.is_virtual);
    if (c.is_virtual) {
      EXPECT_TRUE(list_folder(dir / c.name).empty());
    }
  }
  // Holding virtual mounts does not make the parent folder virtual.
  EXPECT_FALSE(on_virtual_file_system(dir.path()));
}

TEST(Listing, HostProcAndSysAreNotEnteredFromTheRoot) {
  if (!on_virtual_file_system("/proc")) GTEST_SKIP() << "/proc is not a proc file system here";
  const auto root = list_folder("/");
  EXPECT_FALSE(lists_folder(root, "proc"));
  // A host may have something other than sysfs at /sys, so the expectation follows what is really
  // there.
  EXPECT_EQ(lists_folder(root, "sys"), !on_virtual_file_system("/sys"));
  EXPECT_TRUE(lists_folder(root, "etc"));
  EXPECT_TRUE(list_folder("/proc").empty());
  // A folder deep inside is refused as well, not just the mount point.
  EXPECT_TRUE(list_folder("/proc/self").empty());
}
