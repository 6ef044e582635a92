#pragma once
// Reads an exported list of copies back with Python's csv or json module, as another program
// would: one line per file, "group|path as hex of its bytes|size|modified as epoch seconds"
// (empty for what is unknown). A first line "error: ..." when Python could not read it.

#include <cstdio>
#include <string>
#include <vector>

namespace vr::test {

inline const char* const kReadBack = R"(
import csv, datetime, json, os, sys
path = sys.argv[1]
def out(group, p, size, modified):
    stamp = '' if modified is None or modified == '' else str(int(datetime.datetime.fromisoformat(modified).timestamp()))
    # A file name's bytes as Python gives them to the system (surrogateescape).
    print('%s|%s|%s|%s' % (group, os.fsencode(p).hex(), '' if size in (None, '') else int(size), stamp))
try:
    if path.lower().endswith('.json'):
        with open(path, encoding='utf-8') as f:
            groups = json.load(f)
        for g, group in enumerate(groups, 1):
            for item in group:
                assert sorted(item) == ['modified', 'path', 'size'], item
                out(g, item['path'], item['size'], item['modified'])
    else:
        with open(path, newline='', encoding='utf-8', errors='surrogateescape') as f:
            rows = list(csv.reader(f, strict=True))
        assert rows[0] == ['group', 'path', 'size', 'modified'], rows[0]
        for row in rows[1:]:
            assert len(row) == 4, row
            out(row[0], row[1], row[2], row[3])
except Exception as e:
    print('error: %r' % (e,))
)";

inline std::string hex_of(const std::string& bytes) {
  static const char* const digits = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

inline std::vector<std::string> read_back(const std::string& exported, const std::string& script_path) {
  if (FILE* script = std::fopen(script_path.c_str(), "w")) {
    std::fputs(kReadBack, script);
    std::fclose(script);
  }
  std::vector<std::string> lines;
  FILE* pipe = ::popen(("python3 '" + script_path + "' '" + exported + "'").c_str(), "r");
  if (!pipe) return {"error: cannot run python3"};
  std::string line;
  for (int c; (c = std::fgetc(pipe)) != EOF;) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  ::pclose(pipe);
  return lines;
}

}  // namespace vr::test
