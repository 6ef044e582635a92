/*
 * Turns groups of files into CSV or JSON text and reads either text back into groups. For writing,
 * the format comes from the caller or from the path's suffix, and the matching entry of
 * kExportFormats supplies the function that builds the text, which then goes to replace_file. For
 * reading, the first character that is not blank decides between the JSON reader and the CSV
 * reader. Both readers are all or nothing: one malformed entry gives no list rather than a shorter
 * one. Paths are treated as bytes throughout, and the JSON side carries bytes that are not UTF-8
 * through an escape that its reader undoes.
 */
#include "cleanup/export_list.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "common/fd_io.h"
#include "common/file_writer.h"
#include "common/text.h"

namespace vr::cleanup {
namespace {

// Length of the valid UTF-8 sequence at bytes[i], or 0.
std::size_t sequence_length(const std::string& bytes, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char first = byte(i);
  if (first < 0x80) return 1;
  std::size_t length = 0;
  // The narrowed ranges refuse overlong forms and code points past U+10FFFF: E0 80 80 fails
  // because E0 needs a second byte from A0, and F4 90 80 80 fails because F4 allows one only up to
  // 8F.
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    if (first == 0xE0) low = 0xA0;
    if (first == 0xED) high = 0x9F;  // no surrogates
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the string is invalid, and this check keeps the reads below
  // within bounds.
  if (i + length > bytes.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

// An unknown size gives an empty field, which stays distinct from a size of 0 when the list is
// read back.
std::string size_field(const ListedFile& file) {
  return file.size ? std::to_string(*file.size) : std::string();
}
std::string time_field(const ListedFile& file) {
  return file.modified ? iso_time(*file.modified) : std::string();
}

}  // namespace

// Quotes a value only when a comma, quote or line break would otherwise break the record; a"b,c
// becomes "a""b,c", which csv_records undoes.
std::string csv_field(const std::string& value) {
  if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// A JSON string of the bytes: valid UTF-8 as it is, control characters, '"' and '\\' escaped, and
// each byte outside valid UTF-8 as "\udcXX" (Python's surrogateescape, which os.fsencode turns
// back into that byte).
std::string json_string(const std::string& value) {
  std::string out = "\"";
  for (std::size_t i = 0; i < value.size();) {
    const char c = value[i];
    const auto u = static_cast<unsigned char>(c);
    const std::size_t length = sequence_length(value, i);
    // The longest escape is six characters and the terminating zero, so eight bytes are enough.
    char escape[8];
    if (length == 0) {
      std::snprintf(escape, sizeof escape, "\\udc%02x", u);
      out += escape;
      ++i;
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
      ++i;
    } else if (u < 0x20) {
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      out += escape;
      ++i;
    } else {
      out.append(value, i, length);
      i += length;
    }
  }
  return out + "\"";
}

const ExportFormatInfo& export_format_info(ExportFormat format) {
  for (const auto& info : kExportFormats) {
    if (info.value == format) return info;
  }
  // A value that is not in the table falls back to the first format, so callers get a usable entry
  // in either case.
  return kExportFormats.front();
}

std::string export_filters() {
  std::string filters;
  for (const auto& info : kExportFormats) {
    // A double semicolon separates the filters in the string that Qt's file dialogs take.
    if (!filters.empty()) filters += ";;";
    filters += info.filter;
  }
  return filters;
}

// The filter must equal a table entry exactly; otherwise there is no answer, unlike export_format,
// which falls back to the first format.
std::optional<ExportFormat> format_of_filter(std::string_view filter) {
  for (const auto& info : kExportFormats) {
    if (info.filter == filter) return info.value;
  }
  return std::nullopt;
}

ExportFormat export_format(const std::string& path) {
  for (const auto& info : kExportFormats) {
    // The length check comes first because the subtraction in the next step would wrap around for
    // a path shorter than the suffix.
    if (path.size() >= info.suffix.size() &&
        vr::text::equal_ci(std::string_view(path).substr(path.size() - info.suffix.size()), info.suffix)) {
      return info.value;
    }
  }
  return kExportFormats.front().value;
}

// Uses stat, so a symbolic link is described by its target. A path that cannot be examined is
// still listed, with neither size nor time, and something other than a regular file gets a time
// but no size.
ListedFile listed_file(const std::string& path) {
  ListedFile file{path, std::nullopt, std::nullopt};
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return file;
  if (S_ISREG(st.st_mode)) file.size = static_cast<std::int64_t>(st.st_size);
  file.modified = static_cast<std::int64_t>(st.st_mtime);
  return file;
}

std::string iso_time(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char stamp[40];
  std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S%z", &tm);
  std::string text(stamp, n);
  // %z gives +hhmm; ISO 8601's extended form wants +hh:mm.
  if (text.size() >= 5) text.insert(text.size() - 2, 1, ':');
  return text;
}

// Writes one record per file, numbering the groups from 1; the number alone tells where a group
// ends, so an empty group leaves no trace in the CSV.
std::string csv_text(const std::vector<ListedGroup>& groups) {
  std::string out = "group,path,size,modified\r\n";
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (const ListedFile& file : groups[g]) {
      out += std::to_string(g + 1) + "," + csv_field(file.path) + "," + size_field(file) + "," +
             time_field(file) + "\r\n";
    }
  }
  return out;
}

// Unknown sizes and times are written as null, and an empty group stays visible as an empty array.
// The separators are chosen before each item, so no comma is left after the last one.
std::string json_text(const std::vector<ListedGroup>& groups) {
  std::string out = "[";
  for (std::size_t g = 0; g < groups.size(); ++g) {
    out += g == 0 ? "\n  [" : ",\n  [";
    for (std::size_t f = 0; f < groups[g].size(); ++f) {
      const ListedFile& file = groups[g][f];
      out += f == 0 ? "\n    " : ",\n    ";
      out += "{\"path\": " + json_string(file.path) +
             ", \"size\": " + (file.size ? std::to_string(*file.size) : "null") +
             ", \"modified\": " + (file.modified ? json_string(iso_time(*file.modified)) : "null") + "}";
    }
    out += "\n  ]";
  }
  out += groups.empty() ? "]\n" : "\n]\n";
  return out;
}

namespace {

// A reader of the exported JSON: an array of groups, each an array of objects whose "path" is a
// string and "size" a whole number or null; other members are skipped whatever they hold.
class JsonList {
 public:
  explicit JsonList(std::string_view text) : text_(text) {}

  // Blanks may follow the closing bracket, but anything else there makes the whole text invalid.
  std::optional<std::vector<ListedGroup>> read() {
    std::vector<ListedGroup> groups;
    if (!take('[')) return std::nullopt;
    if (!take(']')) {
      do {
        auto group = read_group();
        if (!group) return std::nullopt;
        groups.push_back(std::move(*group));
      } while (take(','));
      if (!take(']')) return std::nullopt;
    }
    blanks();
    if (at_ != text_.size()) return std::nullopt;
    return groups;
  }

 private:
  void blanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  // Skips blanks before comparing, and they stay skipped even when the character does not match;
  // otherwise a failed take consumes nothing, so callers can try one alternative after another.
  bool take(char c) {
    blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool take_word(std::string_view word) {
    blanks();
    // at_ never passes the end of the text, which substr requires; at the very end it gives an
    // empty view that matches no word.
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  std::optional<ListedGroup> read_group() {
    ListedGroup group;
    if (!take('[')) return std::nullopt;
    if (take(']')) return group;
    do {
      auto file = read_file_object();
      if (!file) return std::nullopt;
      group.push_back(std::move(*file));
    } while (take(','));
    if (!take(']')) return std::nullopt;
    return group;
  }

  std::optional<ListedFile> read_file_object() {
    ListedFile file;
    bool has_path = false;
    if (!take('{')) return std::nullopt;
    if (!take('}')) {
      do {
        auto key = read_string();
        if (!key || !take(':')) return std::nullopt;
        // The members may come in any order. The exported "modified" is among those read over, so
        // files read back carry no time.
        if (*key == "path") {
          auto path = read_string();
          if (!path) return std::nullopt;
          file.path = std::move(*path);
          has_path = true;
        } else if (*key == "size") {
          if (!take_word("null")) {
            auto size = read_whole_number();
            if (!size) return std::nullopt;
            file.size = *size;
          }
        } else if (!skip_value(0)) {
          return std::nullopt;
        }
      } while (take(','));
      if (!take('}')) return std::nullopt;
    }
    // An entry without a usable path fails the whole read, because nothing could be done with it
    // later.
    if (!has_path || file.path.empty()) return std::nullopt;
    return file;
  }

  std::optional<std::int64_t> read_whole_number() {
    blanks();
    std::int64_t value = 0;
    const std::size_t from = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      // Tests before multiplying, so the sum cannot overflow: after 922337203685477580 a digit 7
      // gives exactly INT64_MAX and is accepted, while an 8 is refused.
      if (value > (INT64_MAX - (text_[at_] - '0')) / 10) return std::nullopt;
      value = value * 10 + (text_[at_++] - '0');
    }
    if (at_ == from) return std::nullopt;
    return value;
  }

  // Reads exactly four digits of either case and skips no blanks, since it runs inside a string.
  std::optional<unsigned> hex4() {
    if (at_ + 4 > text_.size()) return std::nullopt;
    unsigned value = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text_[at_++];
      value <<= 4;
      if (c >= '0' && c <= '9') {
        value |= static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        value |= static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        value |= static_cast<unsigned>(c - 'A' + 10);
      } else {
        return std::nullopt;
      }
    }
    return value;
  }

  std::optional<std::string> read_string() {
    if (!take('"')) return std::nullopt;
    std::string out;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return out;
      // Raw control characters are not allowed inside a JSON string; json_string writes them as
      // escapes.
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return std::nullopt;
      const char e = text_[at_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          auto unit = hex4();
          if (!unit) return std::nullopt;
          char32_t code = *unit;
          if (*unit >= 0xD800 && *unit <= 0xDBFF) {  // a surrogate pair
            if (!take_word("\\u")) return std::nullopt;
            auto low = hex4();
            if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
            code = 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
          } else if (*unit >= 0xDC80 && *unit <= 0xDCFF) {
            // A byte that is not UTF-8, as json_text writes it (surrogateescape).
            out += static_cast<char>(*unit - 0xDC00);
            break;
          } else if (*unit >= 0xDC00 && *unit <= 0xDFFF) {
            // Any other lone low surrogate stands for neither a character nor an escaped byte, so
            // the string is refused.
            return std::nullopt;
          }
          vr::text::append_utf8(out, code);
          break;
        }
        default:
          return std::nullopt;
      }
    }
    return std::nullopt;
  }

  // Any JSON value, read over; nested at most a few levels (the export holds none).
  bool skip_value(int depth) {
    // Bounds the recursion, so text with very deep brackets fails instead of using up the stack.
    // The member's own value is at depth 0, and a value inside nine nested brackets is refused.
    if (depth > 8) return false;
    blanks();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '"') return read_string().has_value();
    if (c == '[' || c == '{') {
      const char close = c == '[' ? ']' : '}';
      ++at_;
      if (take(close)) return true;
      do {
        if (c == '{' && (!read_string() || !take(':'))) return false;
        if (!skip_value(depth + 1)) return false;
      } while (take(','));
      return take(close);
    }
    if (take_word("null") || take_word("true") || take_word("false")) return true;
    // A number is only read over, not checked for form: any run of these characters will do, but
    // an empty run means there is no value here.
    const std::size_t from = at_;
    while (at_ < text_.size() &&
           std::string_view("+-.eE0123456789").find(text_[at_]) != std::string_view::npos)
      ++at_;
    return at_ > from;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// The fields of the CSV's records (RFC 4180: quoted fields may hold commas, quotes doubled and
// line breaks); none where a quote is left open or stray.
std::optional<std::vector<std::vector<std::string>>> csv_records(std::string_view text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  // quoted means the position is inside quotes; was_quoted remembers until the field ends that it
  // had them, so text after the closing quote can be refused and "" still counts as a field.
  bool quoted = false, was_quoted = false;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (quoted) {
      if (c != '"') {
        // Two quotes inside a quoted field stand for one; a single quote closes the field.
        field += c;
      } else if (k + 1 < text.size() && text[k + 1] == '"') {
        field += '"';
        ++k;
      } else {
        quoted = false;
      }
      continue;
    }
    if (c == '"') {
      if (!field.empty() || was_quoted) return std::nullopt;
      quoted = was_quoted = true;
    } else if (c == ',') {
      record.push_back(std::move(field));
      field.clear();
      was_quoted = false;
    } else if (c == '\r' || c == '\n') {
      // CR, LF and CRLF each end one record; skipping the LF of a CRLF avoids an extra empty
      // record.
      if (c == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;
      record.push_back(std::move(field));
      field.clear();
      was_quoted = false;
      records.push_back(std::move(record));
      record.clear();
    } else {
      if (was_quoted) return std::nullopt;
      field += c;
    }
  }
  if (quoted) return std::nullopt;
  // The last record may lack a line break. When the text ended with one, all three are empty and
  // no extra record is added.
  if (!field.empty() || was_quoted || !record.empty()) {
    record.push_back(std::move(field));
    records.push_back(std::move(record));
  }
  return records;
}

std::optional<std::vector<ListedGroup>> read_csv_list(std::string_view text) {
  auto records = csv_records(text);
  // The header must match exactly, so empty text or some other table is refused before any row is
  // taken as a file.
  if (!records || records->empty() ||
      records->front() != std::vector<std::string>{"group", "path", "size", "modified"})
    return std::nullopt;
  std::vector<ListedGroup> groups;
  std::string group_number;
  for (std::size_t r = 1; r < records->size(); ++r) {
    std::vector<std::string>& fields = (*records)[r];
    if (fields.size() == 1 && fields[0].empty()) continue;  // an empty line
    if (fields.size() != 4 || fields[0].empty() || fields[1].empty()) return std::nullopt;
    ListedFile file{std::move(fields[1]), std::nullopt, std::nullopt};
    if (!fields[2].empty()) {
      std::int64_t size = 0;
      for (char c : fields[2]) {
        if (c < '0' || c > '9' || size > (INT64_MAX - (c - '0')) / 10) return std::nullopt;
        size = size * 10 + (c - '0');
      }
      file.size = size;
    }
    // Only neighbouring rows are compared, and the number is compared as text: rows numbered 1, 1,
    // 2 give two groups, while 1, 2, 1 give three.
    if (groups.empty() || fields[0] != group_number) {
      groups.emplace_back();
      group_number = fields[0];
    }
    groups.back().push_back(std::move(file));
  }
  return groups;
}

}  // namespace

std::optional<std::vector<ListedGroup>> read_export(std::string_view text) {
  // A UTF-8 byte order mark, which some editors put at the start, would otherwise hide the opening
  // bracket or spoil the CSV header.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  // The CSV must begin with its header, so a leading bracket can only mean JSON. Blank text goes
  // to the CSV reader, which gives none.
  if (first != std::string_view::npos && text[first] == '[') return JsonList(text).read();
  return read_csv_list(text);
}

std::string with_suffix(const std::string& path, ExportFormat format) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  // Only a dot after the name's first character counts as a suffix. The dot in /a.b/list belongs
  // to a folder and the one in /a/.list starts a hidden name, so both get the suffix added, while
  // list.txt stays as it is.
  if (dot != std::string::npos && dot > name) return path;
  return path + std::string(export_format_info(format).suffix);
}

// The given format decides the content whatever the path's suffix says. The whole text is built in
// memory before replace_file gets it, and its result is passed on.
bool write_export(const std::string& path, const std::vector<ListedGroup>& groups, ExportFormat format,
                  Journal* journal) {
  WriteRules rules;
  rules.journal = journal;
  return vr::replace_file(path, export_format_info(format).text(groups), rules);
}

// Without a format the path's suffix chooses it, ignoring case, and no journal is used.
bool write_export(const std::string& path, const std::vector<ListedGroup>& groups) {
  return write_export(path, groups, export_format(path), nullptr);
}

}  // namespace vr::cleanup
