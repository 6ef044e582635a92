#pragma once
// The text signature of a file, read as a stream: lines end at LF or CR LF, a lone CR is dropped,
// a line keeps its first 255 bytes, and reading stops after a line when the next byte is CR or
// 0x1A or the file ends. Bytes may come in pieces of any length, so the reading can follow the
// comparison of the contents and go on later from where it stopped.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vr::search {

// Longest last line a signature keeps (bytes); the rest of a longer line is skipped.
inline constexpr std::size_t kSignatureLineLimit = 255;

struct TextSignature {
  std::int64_t lines = 0;  // lines read
  std::string last;        // the last line read, cut to kSignatureLineLimit bytes
  bool unopened = false;   // the file could not be opened: 1 line, "Нет", tag "тттт"
  friend auto operator<=>(const TextSignature&, const TextSignature&) = default;
};

class SignatureReader {
 public:
  // Takes the next bytes of the file up to the one that completes the signature; returns how
  // many it took (none once the signature is complete).
  std::size_t feed(const unsigned char* data, std::size_t length) {
    std::size_t k = 0;
    while (k < length && state_ != State::done) {
      if (state_ != State::in_line) {
        take(data[k++]);
        continue;
      }
      // Inside a line: up to the next LF or CR at once.
      std::size_t end = k;
      while (end < length && data[end] != '\n' && data[end] != '\r') ++end;
      const std::size_t room = kSignatureLineLimit - std::min(kSignatureLineLimit, line_.size());
      line_.append(reinterpret_cast<const char*>(data + k), std::min(room, end - k));
      k = end;
      if (k < length) take(data[k++]);
    }
    return k;
  }
  // The file ends here.
  void finish() {
    if (state_ == State::in_line || state_ == State::in_line_cr) end_line();
    state_ = State::done;
    compact();
  }
  bool done() const { return state_ == State::done; }
  // The signature once done.
  TextSignature signature() const { return {lines_, last_, false}; }

 private:
  enum class State : std::uint8_t { in_line, in_line_cr, line_ended, done };

  void take(unsigned char c) {
    switch (state_) {
      case State::in_line_cr:
        if (c == '\n') {
          end_line();
          state_ = State::line_ended;
          return;
        }
        state_ = State::in_line;  // a lone CR is dropped; c is read as usual
        break;
      case State::line_ended:
        if (c == '\r' || c == 0x1A) {
          state_ = State::done;
          compact();
          return;
        }
        state_ = State::in_line;
        break;
      default:
        break;
    }
    if (c == '\n') {
      end_line();
      state_ = State::line_ended;
    } else if (c == '\r') {
      state_ = State::in_line_cr;
    } else if (line_.size() < kSignatureLineLimit) {
      line_.push_back(static_cast<char>(c));
    }
  }
  // Once done, only the last line is kept, in as little memory as it needs.
  void compact() {
    std::string().swap(line_);
    last_.shrink_to_fit();
  }
  void end_line() {
    ++lines_;
    last_.swap(line_);
    line_.clear();
  }

  State state_ = State::in_line;
  std::int64_t lines_ = 0;
  std::string line_;
  std::string last_;
};

}  // namespace vr::search
