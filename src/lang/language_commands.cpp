/*
 * Runs the language chooser, the help window and the about window, and applies a chosen language.
 * Each window is a local of its open function, and its signals are connected with the window
 * itself as context, so the connections end with it. Applying a language replaces the shared table
 * in place, after which the open windows are told to read their texts again. The stored file path
 * links the commands: apply writes it, while the chooser's button state and the help folder are
 * derived from it.
 */
#include "lang/language_commands.h"

#include <QImageReader>
#include <QPixmap>
#include <QStringList>

#include "common/paths.h"
#include "lang/about_window.h"
#include "lang/help_window.h"
#include "lang/language_file.h"
#include "lang/language_window.h"

namespace vr::lang {
namespace {

QStringList to_qt(const std::vector<std::string>& lines) {
  QStringList list;
  list.reserve(static_cast<int>(lines.size()));
  for (const auto& line : lines) list << QString::fromStdString(line);
  return list;
}

}  // namespace

LanguageCommands::LanguageCommands(CommandEnv env, LanguageTable& table, LanguageStore store,
                                   std::function<void()> apply_to_every_window)
    : env_(env),
      table_(table),
      store_(std::move(store)),
      apply_to_every_window_(std::move(apply_to_every_window)) {
  // Qt's texts follow the table in use from the start, before any language is applied.
  use_qt_translations();
}

void LanguageCommands::bind() {
  env_.view.bind(Command::Language, [this] { open_chooser(); });
  env_.view.bind(Command::Help, [this] { open_help(); });
  env_.view.bind(Command::About, [this] { open_about(); });
}

// ---- Language chooser ------------------------------------------------------------------------

void LanguageCommands::open_chooser() {
  LanguageWindow window(env_.texts, [this](const QString& text) { set_status(text); });
  // The list is filled before the signals are connected, so a selection change during the filling
  // does not reach selection_changed.
  show_choices(window);
  QObject::connect(&window, &LanguageWindow::selection_changed, &window,
                   [this, &window](int index) { selection_changed(window, index); });
  QObject::connect(&window, &LanguageWindow::apply_requested, &window,
                   [this, &window](int index) { apply(window, index); });
  env_.windows.run(window);
  // The entries are needed while the window runs, since its handlers look paths up in them by row.
  choices_.clear();
}

void LanguageCommands::show_choices(LanguageWindow& window) {
  choices_ = list_language_files(env_.files.language_folders());
  QStringList names;
  // A file with an empty name still gets its row; leaving it out would shift the later rows
  // against choices_.
  for (const auto& choice : choices_) names << QString::fromStdString(choice.name);
  window.set_names(names);
}

void LanguageCommands::selection_changed(LanguageWindow& window, int index) {
  if (choices_.empty() || index < 0 || index >= static_cast<int>(choices_.size())) return;
  // When the key was missing, the button keeps the state it had.
  if (!store_.ensure_main_key()) return;
  const auto stored = store_.read();
  // Apply is disabled for the file already stored, by an exact comparison of paths; with no stored
  // value it is enabled.
  window.set_apply_enabled(!(stored && *stored == choices_[index].path));
}

// The file is loaded beside the table in use, which is replaced only when the file is complete.
void LanguageCommands::apply(LanguageWindow& window, int index) {
  if (index < 0 || index >= static_cast<int>(choices_.size())) return;
  const std::string path = choices_[index].path;
  auto loaded = load_language_file(path);
  if (!loaded || !loaded->complete()) {
    env_.dialogs.inform(env_.text(T::MessageTitle), env_.text(T::LanguageFileDamaged),
                        Dialogs::Icon::Information);
    return;
  }
  // Assigning into the referenced object keeps its address, so holders of a reference to the table
  // see the new texts. Both steps after it read the table and must follow it.
  table_ = std::move(*loaded);
  use_qt_translations();
  apply_to_every_window_();
  window.apply_texts();
  store_.ensure_main_key();
  // The path is stored after the file has passed the check, so a rejected file changes neither the
  // table nor the stored choice.
  store_.write(path);
  window.set_apply_enabled(false);
}

void LanguageCommands::use_qt_translations() {
  qt_translations_.use(QString::fromStdString(qt_language_for(table_)));
}

// ---- Help and about --------------------------------------------------------------------------

void LanguageCommands::open_help() {
  HelpWindow window(env_.texts, [this](const QString& text) { set_status(text); });
  // The size is restored before the showing, because the panels take their heights from it then.
  if (help_size_) window.resize(*help_size_);
  // Connected before the window runs, since opened is emitted during the showing and the first
  // topic would otherwise be missed.
  QObject::connect(&window, &HelpWindow::opened, &window,
                   [this, &window] { load_topic(window, "About.txt"); });
  QObject::connect(&window, &HelpWindow::topic_requested, &window,
                   [this, &window](const QString& topic) { load_topic(window, topic); });
  env_.windows.run(window);
  help_size_ = window.size();
}

// A topic of another language's file, or a missing topic file, leaves the list as it is.
void LanguageCommands::load_topic(HelpWindow& window, const QString& topic_file) {
  store_.ensure_main_key();
  // The folder follows the stored path, not the table in memory.
  const auto folder = help_folder_for(store_.read().value_or(std::string()));
  if (!folder) return;
  const auto lines = read_help_text(help_topic_path(env_.files.help, *folder, topic_file.toStdString()));
  if (lines) window.set_lines(to_qt(*lines));
}

// Without its picture the window opens empty around its button.
void LanguageCommands::open_about() {
  AboutWindow window(env_.texts, [this](const QString& text) { set_status(text); });
  const QString picture_path = QString::fromStdString(vr::paths::join(env_.files.pictures, "About.jpg"));
  QImageReader reader(picture_path);
  const QImage picture = reader.read();
  // A missing or undecodable picture gives a null image, which is not set.
  if (!picture.isNull()) window.set_picture(QPixmap::fromImage(picture));
  env_.windows.run(window);
}

}  // namespace vr::lang
