#pragma once
// Qt's own texts (message box buttons, the folder dialog, edit menus) in the language in use,
// from the translations Debian installs (qt6-translations-l10n).

#include <QString>
#include <QTranslator>
#include <memory>
#include <vector>

namespace vr::lang {

class QtTranslations {
 public:
  QtTranslations() = default;
  ~QtTranslations();
  QtTranslations(const QtTranslations&) = delete;
  QtTranslations& operator=(const QtTranslations&) = delete;

  // Installs Qt's translations for the language ("ru", "de", ...), removing the ones in use;
  // English or an unknown language leaves Qt's own English. False when none could be loaded.
  bool use(const QString& language);

 private:
  void remove_all();

  std::vector<std::unique_ptr<QTranslator>> installed_;
};

}  // namespace vr::lang
