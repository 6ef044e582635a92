#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/mounts.h"

using namespace vr::results;

TEST(Mounts, ParsesMountPointsWithOctalEscapes) {
  const std::string mountinfo =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "30 22 0:26 / /home rw,relatime shared:2 - ext4 /dev/sda2 rw\r\n"
      "31 22 8:17 / /media/My\\040Disk rw - vfat /dev/sdb1 rw\n"
      "32 22 8:18 /sub /srv/tab\\011and\\134slash rw - ext4 /dev/sdb2 rw\n"
      "33 22 8:19 / /srv/not\\x escape rw - ext4 /dev/sdb3 rw\n"
      "broken\n"
      "\n";
  EXPECT_EQ(parse_mountinfo(mountinfo), (std::vector<std::string>{"/", "/home", "/media/My Disk",
                                                                  "/srv/tab\tand\\slash", "/srv/not\\x"}));
}

TEST(Mounts, LongestMountPointOnWholeComponents) {
  const std::vector<std::string> mounts = {"/", "/home", "/home/u/data", "/media/My Disk", "/proc"};
  const struct {
    const char* path;
    const char* mount;
  } cases[] = {
      {"/home/u/a.txt", "/home"},
      {"/home/u/data/x/y", "/home/u/data"},  // the longest wins whatever the order
      {"/home", "/home"},
      {"/homework/a", "/"},  // a prefix that ends inside a name does not hold the path
      {"/home/u/database/a", "/home"},
      {"/media/My Disk/a", "/media/My Disk"},
      {"/etc/passwd", "/"},
      {"/", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(mount_point_in(c.path, mounts), c.mount) << c.path;
  EXPECT_EQ(mount_point_in("/home/a", {}), "/");  // no table: the root at least
}

TEST(Mounts, ReadsTheRunningSystemsTable) {
  // /proc is a mount of its own on every Linux system this program runs on.
  EXPECT_EQ(mount_point("/proc/self/mountinfo"), "/proc");
  EXPECT_EQ(mount_point("/proc"), "/proc");
}
