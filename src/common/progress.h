#pragma once
// What a long loop reports and how it yields; the main window implements it with its widgets.

#include <string>

namespace vr {

class Progress {
 public:
  virtual ~Progress() = default;
  virtual void set_action(const std::string& text) = 0;
  virtual void set_detail(const std::string& text) = 0;
  virtual void set_folder_count(const std::string& text) = 0;
  virtual void set_file_count(const std::string& text) = 0;
  virtual void set_gauge(int percent) = 0;
  virtual int gauge() const = 0;
  virtual void set_file_bar(int percent) = 0;
  // Lets the window system run; returns true when a stop was requested.
  virtual bool yield() = 0;
  // Lets the window system run now, however recently it last ran. Called before a command shows
  // what a long loop found, so a stop or a close given at the loop's very end still lands.
  virtual bool yield_now() { return yield(); }
};

// Reports nothing and never stops (benchmark, tests that do not watch progress).
class NullProgress : public Progress {
 public:
  void set_action(const std::string&) override {}
  void set_detail(const std::string&) override {}
  void set_folder_count(const std::string&) override {}
  void set_file_count(const std::string&) override {}
  void set_gauge(int percent) override { gauge_ = percent; }
  int gauge() const override { return gauge_; }
  void set_file_bar(int) override {}
  bool yield() override { return false; }

 private:
  int gauge_ = 0;
};

}  // namespace vr
