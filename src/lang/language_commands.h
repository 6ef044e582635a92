#pragma once
// The language chooser, help and about commands, and Qt's own texts in the language in use.

#include <QSize>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/command_env.h"
#include "lang/language_files.h"
#include "lang/language_table.h"
#include "lang/qt_translations.h"

namespace vr::lang {

class HelpWindow;
class LanguageWindow;

// The stored language choice (`Language` under `\Software\Vantorel\Main`), kept by the caller.
struct LanguageStore {
  // Creates `\Software\Vantorel` and its `Main` key where missing; false when Main was missing.
  std::function<bool()> ensure_main_key;
  // The stored value; none when it is missing.
  std::function<std::optional<std::string>()> read;
  std::function<void(const std::string&)> write;
};

class LanguageCommands {
 public:
  // table is the language table in use, replaced by a successful apply; apply_to_every_window
  // resets the texts of the open windows from it.
  LanguageCommands(CommandEnv env, LanguageTable& table, LanguageStore store,
                   std::function<void()> apply_to_every_window);

  void bind();

  void open_chooser();
  void open_help();
  void open_about();

 private:
  void show_choices(LanguageWindow& window);
  void selection_changed(LanguageWindow& window, int index);
  void apply(LanguageWindow& window, int index);
  void load_topic(HelpWindow& window, const QString& topic_file);
  void use_qt_translations();
  void set_status(const QString& text) { env_.view.set_status(text); }

  CommandEnv env_;
  LanguageTable& table_;
  LanguageStore store_;
  std::function<void()> apply_to_every_window_;
  QtTranslations qt_translations_;
  std::vector<LanguageFileEntry> choices_;  // the path list behind the chooser's names
  std::optional<QSize> help_size_;          // the help window keeps its size between openings
};

}  // namespace vr::lang
