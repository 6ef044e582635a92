#pragma once
// Every blocking prompt of the program goes through this interface, so window tests can script it.

#include <QString>
#include <memory>
#include <optional>

class QFontMetrics;
class QMessageBox;
class QWidget;

namespace vr {

class Dialogs {
 public:
  enum class Icon { Information, Error };

  virtual ~Dialogs() = default;
  // Yes/No question; true for Yes.
  virtual bool ask(const QString& caption, const QString& text) = 0;
  // Yes/No question before what cannot be undone: No is the answer of Enter and Escape.
  virtual bool ask_for_good(const QString& caption, const QString& text) = 0;
  // Message with an OK button.
  virtual void inform(const QString& caption, const QString& text, Icon icon) = 0;
  // Folder-browse dialog with the title; none when cancelled.
  virtual std::optional<QString> browse_folder(const QString& title) = 0;
  // Save-file dialog with the title and the file type filters ("CSV (*.csv);;JSON (*.json)"):
  // the path picked or typed; none when cancelled. filter, where given, gets the file type chosen.
  virtual std::optional<QString> save_file(const QString& title, const QString& filters,
                                           QString* filter = nullptr) = 0;
  // Opens a file or folder with its associated program; false when the desktop could not.
  virtual bool open_path(const QString& path) = 0;
  // The standard error box for an error that ended a command.
  virtual void show_error(const QString& text) = 0;
};

// The text with every word wider than room pixels elided in its middle: a long name without a
// blank cannot be wrapped, and must not make a box wider than the screen.
QString fit_long_words(const QString& text, const QFontMetrics& metrics, int room);

// The standard error box for the text, its long words fitted to the screen.
std::unique_ptr<QMessageBox> error_box(QWidget* owner, const QString& text);

// Message boxes, the folder dialog and the desktop's opener, owned by a window.
class QtDialogs : public Dialogs {
 public:
  void set_owner(QWidget* owner) { owner_ = owner; }
  bool ask(const QString& caption, const QString& text) override;
  bool ask_for_good(const QString& caption, const QString& text) override;
  void inform(const QString& caption, const QString& text, Icon icon) override;
  std::optional<QString> browse_folder(const QString& title) override;
  std::optional<QString> save_file(const QString& title, const QString& filters,
                                   QString* filter = nullptr) override;
  bool open_path(const QString& path) override;
  void show_error(const QString& text) override;

 private:
  QWidget* owner_ = nullptr;
};

}  // namespace vr
