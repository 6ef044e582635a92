/*
 * Keeps at most one QTranslator installed in the application and owns it for as long as it is in
 * use.
 */
#include "lang/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace vr::lang {

QtTranslations::~QtTranslations() { remove_all(); }

void QtTranslations::remove_all() {
  // Each translator is taken out of the application before clear() destroys it.
  for (auto& translator : installed_) QCoreApplication::removeTranslator(translator.get());
  installed_.clear();
}

bool QtTranslations::use(const QString& language) {
  // The old language goes first, so a failed load leaves Qt's built-in English.
  remove_all();
  if (language.isEmpty() || language == "en") return false;
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // qt_<language> bundles qtbase and the other modules' catalogues.
  auto translator = std::make_unique<QTranslator>();
  // The qtbase catalogue alone is tried when the bundle cannot be loaded.
  if (!translator->load("qt_" + language, folder) && !translator->load("qtbase_" + language, folder))
    return false;
  QCoreApplication::installTranslator(translator.get());
  installed_.push_back(std::move(translator));
  return true;
}

}  // namespace vr::lang
