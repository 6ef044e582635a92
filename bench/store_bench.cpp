// vantorel-store-bench: times the junk deposit and the settings start-up on generated data in a
// temporary folder that it removes at the end.
//
//   vantorel-store-bench junk N      walk a tree of N junk files (and as many kept files) with a
//                                    junk mask, depositing into a fresh store; then the same tree
//                                    without the junk mask, for the difference
//   vantorel-store-bench masks N     start-up (load search masks, load settings) with N search
//                                    masks in the registry file
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/progress.h"
#include "junk/junk_store.h"
#include "scan/walk.h"
#include "settings/registry.h"
#include "settings/settings_store.h"

namespace fs = std::filesystem;

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void make_tree(const std::string& tree, int n, const char* junk_extension) {
  for (int i = 0; i < n; ++i) {
    const std::string folder = tree + "/d" + std::to_string(i / 500);
    fs::create_directories(folder);
    std::ofstream(folder + "/f" + std::to_string(i) + "." + junk_extension) << "junk " << i;
    std::ofstream(folder + "/k" + std::to_string(i) + ".mp3") << "kept " << i;
  }
}

double walk_seconds(const std::string& tree, const std::string& work, bool with_junk) {
  vr::scan::WalkRules rules;
  rules.mask_box = "*.*";
  if (with_junk) rules.junk_masks = {{"*.tmp", true}};
  vr::NullProgress progress;
  std::size_t moved = 0;
  const auto start = std::chrono::steady_clock::now();
  const auto outcome = vr::scan::walk(tree, rules, progress, [&](const std::string& f, const std::string& n) {
    // A store object per deposit, as the scan makes them.
    moved += vr::junk::JunkStore(work).deposit(f, n);
  });
  const double s = seconds_since(start);
  std::printf("  %s: %zu files taken, %zu deposited, %.3f s\n", with_junk ? "junk mask" : "no junk mask",
              outcome.files.size(), moved, s);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vantorel-store-bench junk|masks N\n");
    return 2;
  }
  const std::string what = argv[1];
  const int n = std::atoi(argv[2]);
  std::string base = (fs::temp_directory_path() / "vantorel-store-bench-XXXXXX").string();
  if (!::mkdtemp(base.data())) return 1;

  if (what == "junk") {
    fs::create_directories(base + "/work/Restored");
    make_tree(base + "/junk", n, "tmp");
    make_tree(base + "/plain", n, "dat");
    std::printf("%d junk files:\n", n);
    const double with = walk_seconds(base + "/junk", base + "/work", true);
    const double without = walk_seconds(base + "/plain", base + "/work", false);
    std::printf("  cost of the deposits: %.3f s\n", with - without);
  } else if (what == "masks") {
    const std::string path = base + "/registry.reg";
    {
      std::ofstream reg(path, std::ios::binary);
      reg << "Windows Registry Editor Version "
             "5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Vantorel\\TypeRas]\r\n";
      for (int i = 0; i < n; ++i) reg << "\"*.m" << i << "\"=\"*.m" << i << "\"\r\n";
    }
    const auto start = std::chrono::steady_clock::now();
    vr::settings::Registry registry(path);
    vr::settings::SettingsStore store(registry);
    store.load_search_masks();
    store.load_settings();
    std::printf("%d search masks: start-up %.3f s, %zu masks offered\n", n, seconds_since(start),
                store.settings().search_masks.size());
  }
  fs::remove_all(base);
  return 0;
}
