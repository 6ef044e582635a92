#pragma once
// A dialogs double for window tests: answers from a queue, records every call, and fails the
// test on a dialog it was not told to expect.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

#include "common/dialogs.h"

namespace vr::test {

class ScriptedDialogs : public vr::Dialogs {
 public:
  enum class Kind { Ask, Inform, Browse, Save, Open, Error };
  struct Call {
    Kind kind;
    QString caption;
    QString text;
    Icon icon = Icon::Information;
    bool for_good = false;  // ask: a question before what cannot be undone, No its default
  };

  // Scripting the next answers, in order.
  void expect_ask(bool yes);
  // The same, looking at the windows while the question is shown.
  void expect_ask(bool yes, std::function<void()> while_asked);
  void expect_inform();
  void expect_browse(std::optional<QString> folder);
  // The save dialog returns the path, or none (cancelled), and the file type chosen (none given:
  // the dialog tells none).
  void expect_save(std::optional<QString> path, QString filter = QString());
  // An open that succeeds, or that the desktop refuses (no program for the file).
  void expect_open(bool opened = true);
  void expect_error();
  // The same, holding the box open (running while_shown) before it is dismissed.
  void expect_error(std::function<void()> while_shown);

  bool ask(const QString& caption, const QString& text) override;
  // Answered by the script's next ask, recorded with for_good set.
  bool ask_for_good(const QString& caption, const QString& text) override;
  void inform(const QString& caption, const QString& text, Icon icon) override;
  std::optional<QString> browse_folder(const QString& title) override;
  std::optional<QString> save_file(const QString& title, const QString& filters,
                                   QString* filter = nullptr) override;
  bool open_path(const QString& path) override;
  void show_error(const QString& text) override;

  const std::vector<Call>& calls() const { return calls_; }
  // Texts of the calls so far, for failure messages.
  QStringList transcript() const;
  // Every scripted answer was used.
  bool exhausted() const { return script_.empty(); }
  // An unexpected dialog was met.
  bool failed() const { return failed_; }
  void clear() {
    calls_.clear();
    script_.clear();
    failed_ = false;
  }

 private:
  struct Answer {
    Kind kind;
    bool yes = false;    // ask: Yes; open: opened
    bool chose = false;  // browse, save: a folder or a path was chosen
    QString folder;
    std::function<void()> while_asked;
    QString filter;  // save: the file type chosen
  };
  std::optional<Answer> next(Kind kind, const QString& what);

  std::deque<Answer> script_;
  std::vector<Call> calls_;
  bool failed_ = false;
};

}  // namespace vr::test
