#pragma once
// A value or an error with the path and the system's reason (no std::expected in GCC 12).

#include <string>
#include <utility>
#include <variant>

namespace vr {

struct Error {
  std::string path;
  std::string reason;
};

// E: the error type, Error unless a caller needs to tell its errors apart.
template <typename T, typename E = Error>
class Result {
 public:
  Result(T value) : data_(std::move(value)) {}
  Result(E error) : data_(std::move(error)) {}
  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const { return std::get<0>(data_); }
  T& value() { return std::get<0>(data_); }
  const E& error() const { return std::get<1>(data_); }

 private:
  std::variant<T, E> data_;
};

}  // namespace vr
