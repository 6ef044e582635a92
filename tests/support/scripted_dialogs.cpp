/*
 * Plays the user's part in window tests: a test queues answers with the expect methods, and each
 * dialog the program raises takes the one at the front. Every dialog is recorded in calls_ before
 * its answer is looked up, so the transcript also shows the one that failed. The lookup goes
 * through next(), which compares only the kind, not the caption or text. Scripting must therefore
 * follow the order in which the dialogs appear.
 */
#include "scripted_dialogs.h"

#include <QTest>

namespace vr::test {
namespace {

const char* kind_name(ScriptedDialogs::Kind kind) {
  switch (kind) {
    case ScriptedDialogs::Kind::Ask:
      return "ask";
    case ScriptedDialogs::Kind::Inform:
      return "inform";
    case ScriptedDialogs::Kind::Browse:
      return "browse";
    case ScriptedDialogs::Kind::Save:
      return "save";
    case ScriptedDialogs::Kind::Open:
      return "open";
    case ScriptedDialogs::Kind::Error:
      return "error";
  }
  // Reached only by a value outside the enum; with no default case, the compiler can warn when a
  // new kind is not handled.
  return "?";
}

}  // namespace

void ScriptedDialogs::expect_ask(bool yes) {
  script_.push_back({Kind::Ask, yes, false, QString(), {}, QString()});
}
void ScriptedDialogs::expect_ask(bool yes, std::function<void()> while_asked) {
  script_.push_back({Kind::Ask, yes, false, QString(), std::move(while_asked), QString()});
}
void ScriptedDialogs::expect_inform() {
  script_.push_back({Kind::Inform, false, false, QString(), {}, QString()});
}
void ScriptedDialogs::expect_browse(std::optional<QString> folder) {
  // Whether a folder was chosen is kept apart from its text: nullopt stores chose = false, while
  // an empty string stores chose = true and is returned as a choice.
  script_.push_back({Kind::Browse, false, folder.has_value(), folder.value_or(QString()), {}, QString()});
}
void ScriptedDialogs::expect_save(std::optional<QString> path, QString filter) {
  script_.push_back({Kind::Save, false, path.has_value(), path.value_or(QString()), {}, std::move(filter)});
}
void ScriptedDialogs::expect_open(bool opened) {
  script_.push_back({Kind::Open, opened, false, QString(), {}, QString()});
}
void ScriptedDialogs::expect_error() {
  script_.push_back({Kind::Error, false, false, QString(), {}, QString()});
}
void ScriptedDialogs::expect_error(std::function<void()> while_shown) {
  script_.push_back({Kind::Error, false, false, QString(), std::move(while_shown), QString()});
}

std::optional<ScriptedDialogs::Answer> ScriptedDialogs::next(Kind kind, const QString& what) {
  // On a mismatch the front entry stays queued: with Inform scripted, an Ask fails, and a later
  // Inform still finds its answer.
  if (script_.empty() || script_.front().kind != kind) {
    failed_ = true;
    QTest::qFail(qPrintable(QString("unexpected %1 dialog: %2").arg(kind_name(kind), what)), __FILE__,
                 __LINE__);
    return std::nullopt;
  }
  // Moved out and popped before any callback runs, so a dialog raised inside while_asked takes the
  // following entry.
  std::optional<Answer> answer(std::in_place, std::move(script_.front()));
  script_.pop_front();
  return answer;
}

bool ScriptedDialogs::ask(const QString& caption, const QString& text) {
  calls_.push_back({Kind::Ask, caption, text});
  const auto answer = next(Kind::Ask, text);
  if (answer && answer->while_asked) answer->while_asked();
  return answer && answer->yes;
}

bool ScriptedDialogs::ask_for_good(const QString& caption, const QString& text) {
  const bool yes = ask(caption, text);
  calls_.back().for_good = true;
  return yes;
}

void ScriptedDialogs::inform(const QString& caption, const QString& text, Icon icon) {
  calls_.push_back({Kind::Inform, caption, text, icon});
  next(Kind::Inform, text);
}

std::optional<QString> ScriptedDialogs::browse_folder(const QString& title) {
  calls_.push_back({Kind::Browse, QString(), title});
  const auto answer = next(Kind::Browse, title);
  if (!answer || !answer->chose) return std::nullopt;
  return answer->folder;
}

std::optional<QString> ScriptedDialogs::save_file(const QString& title, const QString& filters,
                                                  QString* filter) {
  calls_.push_back({Kind::Save, filters, title});
  const auto answer = next(Kind::Save, title);
  if (!answer || !answer->chose) return std::nullopt;
  // Written only when a path was chosen; after a cancel the caller's variable keeps its value.
  if (filter) *filter = answer->filter;
  return answer->folder;
}

bool ScriptedDialogs::open_path(const QString& path) {
  calls_.push_back({Kind::Open, QString(), path});
  const auto answer = next(Kind::Open, path);
  return answer && answer->yes;
}

void ScriptedDialogs::show_error(const QString& text) {
  calls_.push_back({Kind::Error, QString(), text, Icon::Error});
  const auto answer = next(Kind::Error, text);
  if (answer && answer->while_asked) answer->while_asked();
}

QStringList ScriptedDialogs::transcript() const {
  QStringList out;
  for (const auto& call : calls_)
    out << QString("%1: %2 | %3").arg(kind_name(call.kind), call.caption, call.text);
  return out;
}

}  // namespace vr::test
