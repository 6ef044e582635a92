/*
 * Checks a registry kept in a single text file, where a change goes to disk during the call that
 * makes it and a read reflects what the file holds now, whoever wrote it. The tests work in
 * temporary folders and compare views of the same file: the instance that wrote, a second instance
 * on the same path, and the raw bytes. Some tests fork a child as a second writer; it leaves
 * through _exit or a kill signal, so it never goes on to run the rest of the parent's test.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "settings/registry.h"
#include "temp_dir.h"

namespace vr::settings {
namespace {

using vr::test::read_file;
using vr::test::TempDir;
using Names = std::vector<std::string>;

const std::string kKey = "\\Software\\Vantorel\\Options";

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

TEST(Registry, EveryOperationGoesThroughTheFile) {
  TempDir dir;
  const std::string path = dir / "config/Vantorel/registry.reg";
  Registry first(path);
  Registry second(path);

  EXPECT_FALSE(first.key_exists(kKey));
  EXPECT_FALSE(exists(dir / "config")) << "reading must not create anything";

  ASSERT_TRUE(first.create_key(kKey + "\\MopRas"));
  ASSERT_TRUE(first.write_string(kKey, "MainOptions", "11111001"));
  ASSERT_TRUE(first.write_string(kKey, "Dirforcopy", "/home/u/VR_Files"));
  // Read from disk with no flush or close before it: a successful write has already reached the
  // file.
  EXPECT_EQ(read_file(path),
            "Windows Registry Editor Version 5.00\r\n"
            "\r\n[HKEY_CURRENT_USER\\Software]\r\n"
            "\r\n[HKEY_CURRENT_USER\\Software\\Vantorel]\r\n"
            "\r\n[HKEY_CURRENT_USER\\Software\\Vantorel\\Options]\r\n"
            "\"MainOptions\"=\"11111001\"\r\n"
            "\"Dirforcopy\"=\"/home/u/VR_Files\"\r\n"
            "\r\n[HKEY_CURRENT_USER\\Software\\Vantorel\\Options\\MopRas]\r\n");

  // The second instance sees the first one's writes, and the other way round.
  EXPECT_TRUE(second.key_exists(kKey + "\\mopras"));
  EXPECT_TRUE(second.value_exists(kKey, "DIRFORCOPY"));
  EXPECT_EQ(second.read_string(kKey, "DirForCopy"), "/home/u/VR_Files");
  EXPECT_EQ(second.value_names(kKey), (Names{"MainOptions", "Dirforcopy"}));
  ASSERT_TRUE(second.delete_value(kKey, "mainoptions"));
  ASSERT_TRUE(second.write_string(kKey, "MainOptions", "0"));
  EXPECT_EQ(first.value_names(kKey), (Names{"Dirforcopy", "MainOptions"}));
  EXPECT_EQ(first.read_string(kKey, "MainOptions"), "0");

  ASSERT_TRUE(first.delete_key("\\Software\\Vantorel"));
  EXPECT_FALSE(second.key_exists(kKey));
  EXPECT_TRUE(second.key_exists("\\Software"));
  EXPECT_EQ(second.read_string(kKey, "MainOptions"), "");
  EXPECT_FALSE(first.last_error());
}

TEST(Registry, ReadsLfLinesAndRewritesOnlyOnChange) {
  TempDir dir;
  // A rewrite would lose the LF line ends and the comment line, so the comparison below shows
  // whether the file was touched.
  const std::string hand_written =
      "Windows Registry Editor Version 5.00\n\n"
      "[HKEY_CURRENT_USER\\Software\\Vantorel\\Options]\n"
      "\"MainOptions\"=\"11111001\"\n"
      "; a comment line\n";
  const std::string path = dir.write("registry.reg", hand_written);
  Registry registry(path);

  EXPECT_EQ(registry.read_string(kKey, "MainOptions"), "11111001");
  // Operations that change nothing leave the file as it is.
  EXPECT_TRUE(registry.delete_value(kKey, "Missing"));
  EXPECT_TRUE(registry.create_key(kKey));
  EXPECT_TRUE(registry.write_string(kKey, "MainOptions", "11111001"));
  EXPECT_EQ(read_file(path), hand_written);

  // A real change writes the whole file anew from the parsed keys and values, so the comment goes
  // and the untouched MainOptions line ends in CRLF too.
  ASSERT_TRUE(registry.write_string(kKey, "Dirforcopy", "/x"));
  const std::string rewritten = read_file(path);
  EXPECT_EQ(rewritten.find("; a comment"), std::string::npos);
  EXPECT_NE(rewritten.find("\"MainOptions\"=\"11111001\"\r\n\"Dirforcopy\"=\"/x\"\r\n"), std::string::npos);
}

TEST(Registry, CorruptFileKeepsWhatParsesAndAcceptsWrites) {
  TempDir dir;
  const std::string path =
      dir.write("registry.reg", std::string("\0\x01garbage\xff\r\n", 12) +
                                    "[HKEY_CURRENT_USER\\Software\\Vantorel\\TypeRas]\r\n"
                                    "\"*.*\"=\"*.*\"\r\n"
                                    "\"*.mp3\"=\"*.mp3");  // cut off mid-line
  Registry registry(path);
  EXPECT_EQ(registry.value_names("\\Software\\Vantorel\\TypeRas"), (Names{"*.*"}));
  ASSERT_TRUE(registry.write_string("\\Software\\Vantorel\\TypeRas", "mp3", "*.mp3"));
  EXPECT_EQ(Registry(path).value_names("\\Software\\Vantorel\\TypeRas"), (Names{"*.*", "mp3"}));
  EXPECT_EQ(read_file(path).find("garbage"), std::string::npos);
}

TEST(Registry, UnreadableFileIsNeitherReadNorReplaced) {
  TempDir dir;
  struct Case {
    const char* what;
    void (*make)(const std::string& path);
  };
  // Opening a FIFO for reading normally blocks until a writer comes, so a plain open would hang
  // this test instead of failing it.
  const Case cases[] = {
      {"a folder", [](const std::string& p) { ::mkdir(p.c_str(), 0755); }},
      {"a FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }},
  };
  for (const Case& c : cases) {
    const std::string path = dir / (std::string(c.what) + ".reg");
    c.make(path);
    Registry registry(path);
    EXPECT_FALSE(registry.key_exists("\\Software")) << c.what;
    EXPECT_EQ(registry.read_string(kKey, "MainOptions"), "") << c.what;
    // Treating an unreadable path as an empty registry would let this write replace what is there.
    EXPECT_FALSE(registry.write_string(kKey, "MainOptions", "1")) << c.what;
    ASSERT_TRUE(registry.last_error()) << c.what;
    EXPECT_EQ(registry.last_error()->path, path) << c.what;
    EXPECT_FALSE(registry.last_error()->reason.empty()) << c.what;
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0) << c.what;
    // Renaming a finished temporary file over the path would turn the FIFO into a regular file.
    EXPECT_FALSE(S_ISREG(st.st_mode)) << c.what << " was replaced";
  }
}

TEST(Registry, ALinkedFileStaysLinkedAndKeepsItsPermissions) {
  TempDir dir;
  const std::string real = dir.write("dotfiles/registry.reg", "Windows Registry Editor Version 5.00\r\n");
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  const std::string link = dir / "config/registry.reg";
  dir.mkdir("config");
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);

  ASSERT_TRUE(Registry(link).write_string(kKey, "MainOptions", "11111001"));
  struct stat st {};
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  // Renaming a new file onto the link's own path would replace the link and leave the real file
  // old, so the write has to reach the link's target.
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  // A newly created file would bring its own mode, so the group's read right has to be carried
  // over.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Registry(real).read_string(kKey, "MainOptions"), "11111001");
}

TEST(Registry, UpdateAppliesSeveralChangesInOneWrite) {
  TempDir dir;
  Registry registry(dir / "registry.reg");
  ASSERT_TRUE(registry.update([](Hive& hive) {
    hive.delete_key(kKey + "\\MopRas");
    hive.create_key(kKey + "\\MopRas");
    hive.write_string(kKey + "\\MopRas", "*.bak", "1");
    hive.write_string(kKey + "\\MopRas", "*.tmp", "0");
  }));
  EXPECT_EQ(registry.value_names(kKey + "\\MopRas"), (Names{"*.bak", "*.tmp"}));
  EXPECT_EQ(registry.snapshot().render(), read_file(dir / "registry.reg"));
}

// A registry whose one key holds `count` values, all with the same data `fill`.
void fill_key(Registry& registry, int count, char fill) {
  // The values change together in one update. With a write_string for each, a file holding both
  // letters would be a proper state between two writes, and whole_state_problem could not tell it
  // from a torn one. The 400 values of 300 bytes used below make over 120,000 bytes, which gives a
  // write some length to be caught in.
  registry.update([&](Hive& hive) {
    for (int i = 0; i < count; ++i)
      hive.write_string("\\Software\\Crash", "v" + std::to_string(i), std::string(300, fill));
  });
}

// Empty when the hive holds `count` values of one data "a..." or "b..." (a whole file),
// otherwise what is wrong with it.
std::string whole_state_problem(const Hive& hive, int count) {
  const Names names = hive.value_names("\\Software\\Crash");
  // A file cut short loses values and fails here. One made of two writes can have the right count
  // but mixes letters, such as v0 all 'a' and v7 all 'b', and is caught in the loop.
  if (names.size() != static_cast<std::size_t>(count)) return std::to_string(names.size()) + " values";
  const std::string first = hive.read_string("\\Software\\Crash", "v0");
  if (first != std::string(300, 'a') && first != std::string(300, 'b')) return "bad data";
  for (const std::string& name : names) {
    if (hive.read_string("\\Software\\Crash", name) != first) return "mixed data";
  }
  return {};
}

TEST(RegistryCrash, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewFileWhole) {
  TempDir dir;
  const std::string path = dir / "registry.reg";
  const int count = 400;
  {
    Registry registry(path);
    fill_key(registry, count, 'a');
  }
  for (int round = 0; round < 6; ++round) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Registry registry(path);
      // Only a signal is meant to end this loop. The letters alternate so that successive files
      // differ; with equal data a mix of two writes could not be seen.
      for (int i = 0;; ++i) fill_key(registry, count, i % 2 ? 'a' : 'b');
    }
    // The file as any reader (or a crash) may find it while the writer runs, then after a kill.
    std::string problem;
    // The window grows from 40 ms in round 0 to 190 ms in round 5, so that the kill lands at
    // different points of the writing.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(40 + round * 30);
    while (problem.empty() && std::chrono::steady_clock::now() < until) {
      // Reads the bytes directly and not through Registry, so the way the file is replaced is what
      // keeps this reader from seeing half a write.
      problem = whole_state_problem(Hive::parse(read_file(path)), count);
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The checks wait until the child is killed and reaped: a failed ASSERT returns from the test,
    // and earlier it would leave the endless writer running.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself";
    ASSERT_EQ(problem, "") << "seen while writing, round " << round;
    ASSERT_EQ(whole_state_problem(Registry(path).snapshot(), count), "") << "after the kill, round " << round;
  }
  // Whatever temporary file a killed writer left behind does not stop the next write.
  Registry registry(path);
  ASSERT_TRUE(registry.write_string("\\Software\\Crash", "after", "1"));
  EXPECT_EQ(registry.read_string("\\Software\\Crash", "after"), "1");
}

TEST(RegistryCrash, ALeftoverTemporaryFileIsIgnored) {
  TempDir dir;
  const std::string path = dir / "registry.reg";
  Registry registry(path);
  ASSERT_TRUE(registry.write_string(kKey, "MainOptions", "11111001"));
  const std::string complete = read_file(path);
  dir.write("registry.reg.Xy12Zq", complete.substr(0, complete.size() / 2));

  EXPECT_EQ(registry.read_string(kKey, "MainOptions"), "11111001");
  EXPECT_EQ(read_file(path), complete);
  ASSERT_TRUE(registry.write_string(kKey, "Dirforcopy", "/d"));
  EXPECT_EQ(Registry(path).value_names(kKey), (Names{"MainOptions", "Dirforcopy"}));
}

TEST(RegistryLock, TwoProcessesWritingAtOnceLoseNothing) {
  TempDir dir;
  const std::string path = dir / "registry.reg";
  const int per_writer = 120;
  // The pipe is a starting gate: the child blocks in read until the parent's byte arrives, so both
  // loops run at about the same time.
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  const std::string prefix = pid == 0 ? "child" : "parent";
  // While the child holds the write end itself, its read could never see the end of the pipe. With
  // it closed, a parent that dies gives a read of 0 and exit code 2.
  if (pid == 0) ::close(go[1]);
  char byte = 0;
  if (pid == 0) {
    if (::read(go[0], &byte, 1) != 1) ::_exit(2);
  } else {
    ::close(go[0]);
    ASSERT_EQ(::write(go[1], "x", 1), 1);
    ::close(go[1]);
  }
  Registry registry(path);
  bool all_written = true;
  for (int i = 0; i < per_writer; ++i) {
    // The write stands left of &&, so a failure is remembered without skipping the writes after
    // it.
    all_written = registry.write_string(kKey, prefix + std::to_string(i), std::to_string(i)) && all_written;
  }
  // _exit skips the destructor of dir in the child, which shares that folder with the parent.
  if (pid == 0) ::_exit(all_written ? 0 : 1);

  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(all_written);
  const Hive hive = Registry(path).snapshot();
  // 2 * 120 = 240. If both writers read the same file and each saved it with one value added, the
  // later save would drop the other's value and the count would fall short.
  EXPECT_EQ(hive.value_names(kKey).size(), static_cast<std::size_t>(2 * per_writer));
  for (const std::string who : {"child", "parent"}) {
    for (int i = 0; i < per_writer; ++i) {
      EXPECT_EQ(hive.read_string(kKey, who + std::to_string(i)), std::to_string(i)) << who << i;
    }
  }
}

// Sets or clears an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied because setenv may change or free the text that getenv points to.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  // An empty old_ means the variable was not set, so it is removed again instead of being set to
  // empty.
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Kept as a pointer, so the text has to outlive the object; the callers here pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Registry, AChangeMadeInPlaceOrByAnotherProcessIsSeen) {
  TempDir dir;
  const std::string path = dir / "registry.reg";
  Registry registry(path);
  ASSERT_TRUE(registry.write_string(kKey, "MainOptions", "11111001"));
  // Reads once before the edit, so an instance that keeps contents in memory has something
  // outdated to give back.
  EXPECT_EQ(registry.read_string(kKey, "MainOptions"), "11111001");

  // A hand edit that keeps the file (same inode).
  std::string text = read_file(path);
  text.replace(text.find("11111001"), 8, "0");
  { std::ofstream(path, std::ios::binary | std::ios::trunc) << text; }
  EXPECT_EQ(registry.read_string(kKey, "MainOptions"), "0");

  // Another process writes through its own instance.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Registry other(path);
    ::_exit(other.write_string(kKey, "Dirforcopy", "/x") ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(registry.value_names(kKey), (Names{"MainOptions", "Dirforcopy"}));
  // A write of this instance keeps the other's value.
  ASSERT_TRUE(registry.write_string(kKey, "MainOptions", "1"));
  // The write above had to start from the file as it is now; built on older contents, it would
  // have removed Dirforcopy.
  EXPECT_EQ(Registry(path).read_string(kKey, "dirforcopy"), "/x");
}

TEST(DefaultRegistryPath, FollowsXdgConfigHomeOrTheHomeFolder) {
  const ScopedEnv home("HOME", "/home/user");
  // An empty or relative XDG_CONFIG_HOME counts as unset, so both fall back to .config below HOME.
  const struct {
    const char* xdg;
    const char* expected;
  } cases[] = {
      {"/srv/cfg", "/srv/cfg/Vantorel/registry.reg"},
      {nullptr, "/home/user/.config/Vantorel/registry.reg"},
      {"", "/home/user/.config/Vantorel/registry.reg"},
      {"relative/cfg", "/home/user/.config/Vantorel/registry.reg"},
  };
  for (const auto& c : cases) {
    const ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    EXPECT_EQ(default_registry_path(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
}

}  // namespace
}  // namespace vr::settings
