/*
 * Fills a temporary work folder with copies, lists, help texts and registry values, starts the
 * program on it, then shows its windows one after another to a callback. The data has to be in
 * place before the start, and the scan and search run before any visit. A window opened by a
 * command is visited from inside a scripted handler, which must be queued before the command is
 * triggered. Afterwards the script is checked for unused expectations, which reveals a window that
 * never appeared.
 */
#include "window_tour.h"

#include <QDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <chrono>

#include "app/splash_window.h"
#include "results/results_view.h"
#include "settings/settings_store.h"

namespace vr::test {
namespace {

const char* const kOptionsKey = "\\Software\\Vantorel\\Options";

// Each page of the window's tabs in turn, the first one again at the end.
void visit_pages(QWidget& window, const WindowTour::Visit& visit) {
  // Windows without tabs get a single visit under their plain object name.
  QTabWidget* tabs = window.findChild<QTabWidget*>();
  if (!tabs) {
    visit(window, window.objectName());
    return;
  }
  for (int page = 0; page < tabs->count(); ++page) {
    tabs->setCurrentIndex(page);
    // A window named Sample with three tabs is visited as Sample, Sample#1 and Sample#2; the tab
    // is switched before the visit so the callback sees that page.
    visit(window, page == 0 ? window.objectName() : QString("%1#%2").arg(window.objectName()).arg(page));
  }
  tabs->setCurrentIndex(0);
}

}  // namespace

// Steps that fail here are recorded with qFail and do not stop construction, so later steps run
// even after a failure.
WindowTour::WindowTour(const std::string& resources, const std::string& pictures,
                       const std::string& language_file) {
  TempDir& dir = harness_.dir();
  for (const char* picture : {"About.jpg", "TXT.jpg"}) {
    dir.write(std::string("work/Pictures/") + picture, read_file(pictures + "/" + picture));
  }
  // Any file name other than these three, the default included, selects the Russian help folder.
  const std::string help_folder = language_file == "VR51_Eng.lvr"   ? "English"
                                  : language_file == "VR51_Fra.lvr" ? "France"
                                  : language_file == "VR51_Deu.lvr" ? "Deutsch"
                                                                    : "Russian";
  for (const char* topic : {"About.txt", "Interface.txt", "Options.txt"}) {
    dir.write("work/Help/" + help_folder + "/" + topic,
              read_file(resources + "/Help/" + help_folder + "/" + topic));
  }
  // The default language needs neither a copied file nor a registry value; for another one the
  // registry holds the full path of the copy.
  if (language_file != "VR51_Rus.lvr") {
    const std::string path =
        dir.write("work/Language/" + language_file, read_file(resources + "/Language/" + language_file));
    harness_.registry().write_string(settings::kMainKey, settings::kLanguageValue, path);
  }
  harness_.registry().write_string(kOptionsKey, "MainOptions", "10111001");  // no auto-start search
  harness_.registry().write_string(kOptionsKey, "Dirforcopy", dir / "copies");
  const std::string tree = dir.mkdir("tree");
  dir.write("tree/gone.old", "junk");
  // Three files share one text, one of them in a subfolder, so the search has a group of copies to
  // find; gone.old holds different text.
  const std::string one = dir.write("tree/one.txt", "the same text");
  dir.write("tree/two.txt", "the same text");
  dir.write("tree/sub/three.txt", "the same text");
  // Names erased.old inside the tree, a file that is never created there.
  dir.write("work/Restored.txt", tree + "/erased.old|4|01.02.2026|10:11:12|\r\n");
  dir.write("work/Saved/Earlier.vrl", one + "\r\n");
  dir.write("work/Saved/Earlier.txt", "\r\n");
  harness_.start();
  window().show();
  if (!QTest::qWaitForWindowExposed(&window())) QTest::qFail("window not exposed", __FILE__, __LINE__);
  // Queued ahead of the triggers, so the folder question is already answered when it comes.
  // Action2 is tried only if Action1 was enabled.
  harness_.dialogs().expect_browse(QString::fromStdString(tree));
  if (!harness_.trigger("Action1") || !harness_.trigger("Action2")) {
    QTest::qFail("no scan and search", __FILE__, __LINE__);
  }
  harness_.dialogs().clear();
  window().results_view().select_row(0);
}

// The handler holds visit by reference, which is sound because it is used during the trigger and
// the script is cleared before returning. A disabled command leaves the expectation unused, so
// both failures are reported.
void WindowTour::open(const char* command, const char* window_name, const Visit& visit) {
  harness_.windows().expect(window_name, [&visit](QDialog& dialog) {
    if (!QTest::qWaitForWindowExposed(&dialog)) QTest::qFail("window not exposed", __FILE__, __LINE__);
    visit_pages(dialog, visit);
  });
  if (!harness_.trigger(command)) {
    QTest::qFail(qPrintable(QString("%1 is unavailable").arg(command)), __FILE__, __LINE__);
  }
  if (!harness_.windows().exhausted()) {
    QTest::qFail(qPrintable(QString("%1 did not open").arg(window_name)), __FILE__, __LINE__);
  }
  harness_.windows().clear();
}

void WindowTour::visit_every_window(const Visit& visit) {
  visit_pages(window(), visit);
  {
    // The splash is made here directly, not through the program, and the block destroys it before
    // the next window opens.
    app::SplashWindow splash(std::chrono::hours(1));
    splash.show();
    if (QTest::qWaitForWindowExposed(&splash)) visit(splash, splash.objectName());
  }
  const std::pair<const char*, const char*> windows[] = {
      {"Action6", "SettingsWindow"},
      {"Action11", "FileInfoWindow"},
      {"Action4", "SaveNameWindow"},
      {"Action3", "SavedListsWindow"},
      {"Action22", "JunkReportViewer"},
      {"ActionRemoveExtras", "CleanupWindow"},
      {"ActionWhereCopies", "OverviewWindow"},
      {"ActionFolderCopies", "FolderCopiesWindow"},
      {"ActionUniqueFiles", "UniqueFilesWindow"},
  };
  for (const auto& [command, name] : windows) open(command, name, visit);
  // Help, about and the language chooser have menu entries without command objects.
  for (const auto& [command, name] :
       {std::pair{Command::Help, "HelpWindow"}, std::pair{Command::About, "AboutWindow"},
        std::pair{Command::Language, "LanguageWindow"}}) {
    // Follows the same steps as open(), but triggers the menu entry itself, so controls() must
    // supply one for these commands.
    harness_.windows().expect(name, [&visit](QDialog& dialog) {
      if (!QTest::qWaitForWindowExposed(&dialog)) QTest::qFail("window not exposed", __FILE__, __LINE__);
      visit_pages(dialog, visit);
    });
    window().controls(command).menu->trigger();
    if (!harness_.windows().exhausted())
      QTest::qFail(qPrintable(QString("%1 did not open").arg(name)), __FILE__, __LINE__);
    harness_.windows().clear();
  }
  // The deleted-file information window opens from the recovery window's properties button.
  harness_.windows().expect("RecoveryWindow", [&visit](QDialog& dialog) {
    if (!QTest::qWaitForWindowExposed(&dialog)) QTest::qFail("window not exposed", __FILE__, __LINE__);
    visit_pages(dialog, visit);
    dialog.findChild<QPushButton*>("PropertiesButton")->click();
  });
  harness_.windows().expect("DeletedFileWindow", [&visit](QDialog& dialog) {
    if (!QTest::qWaitForWindowExposed(&dialog)) QTest::qFail("window not exposed", __FILE__, __LINE__);
    visit_pages(dialog, visit);
  });
  window().controls(Command::Recovery).tool->click();
  if (!harness_.windows().exhausted()) QTest::qFail("the recovery windows did not open", __FILE__, __LINE__);
  harness_.windows().clear();
}

}  // namespace vr::test
