#include "lang/own_texts.h"

#include <array>

#include "common/texts.h"

namespace vr::lang {
namespace {

// In the order of vr::T, from kFirstOwnEntry on.
const std::array<const char*, vr::kOwnEntries> kOwnRussian = {
    "Не удаётся создать файл",                                                          // CannotCreateFile
    "Не удаётся создать папку",                                                         // CannotCreateFolder
    "Не удаётся открыть папку",                                                         // CannotOpenFolder
    "Не удаётся открыть файл",                                                          // CannotOpenFile
    "Экспорт списка копий…",                                                            // ExportList
    "Не удаётся записать список копий в файл",                                          // ExportFailed
    "Список копий записан в файл",                                                      // ExportWritten
    "Файл изменился после поиска и оставлен как есть:",                                 // FileChanged
    "Других неизменённых копий этого файла больше нет, последняя копия не удаляется:",  // LastCopyKept
};

}  // namespace

std::string own_russian_text(int n) {
  if (n < vr::kFirstOwnEntry || n >= vr::kFirstOwnEntry + vr::kOwnEntries) return {};
  return kOwnRussian[static_cast<std::size_t>(n - vr::kFirstOwnEntry)];
}

}  // namespace vr::lang
