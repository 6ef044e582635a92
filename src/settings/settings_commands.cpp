/*
 * Opens the settings window for the settings command and, once it has closed, keeps its page and
 * both mask texts for the next opening.
 */
#include "settings/settings_commands.h"

#include <QApplication>

#include "settings/settings_window.h"

namespace vr::settings {

SettingsCommands::SettingsCommands(CommandEnv env, SettingsStore& store, std::function<void()> closed)
    : env_(env), editor_(store), closed_(std::move(closed)) {}

void SettingsCommands::bind() {
  env_.view.bind(Command::Settings, [this] { open_settings(); });
}

void SettingsCommands::open_settings() {
  editor_.open();
  // Owned by the window it was opened from, so it stays above it.
  SettingsWindow window(env_, editor_, QApplication::activeWindow());
  window.set_page(page_);
  window.set_mask_text(MaskList::Excluded, excluded_mask_);
  window.set_mask_text(MaskList::Junk, junk_mask_);
  env_.windows.run(window);
  // Read back while the window still exists: it is a local object that ends with this function.
  page_ = window.page();
  excluded_mask_ = window.mask_text(MaskList::Excluded);
  junk_mask_ = window.mask_text(MaskList::Junk);
  if (closed_) closed_();
}

}  // namespace vr::settings
