/*
 * Holds the built-in Russian wording of the program's own entries in a fixed array and hands it
 * out by entry number. The array index is the entry number minus kFirstOwnEntry, so the position
 * of a string is its only link to its number; the names at the line ends are comments that the
 * compiler does not check. A new entry therefore has to be inserted at the same place here as in
 * vr::T, with kOwnEntries raised to match. Too many strings fail to compile, but too few compile
 * and leave null pointers at the end, from which no std::string may be built.
 */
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
    "Удалять в корзину",                                                                // DeleteToTrash
    "Файл будет перемещён в корзину.",                                                  // GoesToTrash
    "Файл будет удалён безвозвратно.",                                                  // GoesForGood
    "Этот файл нельзя переместить в корзину:",                                          // CannotTrash
    "Удалить его безвозвратно?",                                                        // DeleteForGood
    "Удалить лишние копии…",                                                            // RemoveExtras
    "Удаление лишних копий",                                                            // CleanupTitle
    "Какой файл каждой группы оставить",                                                // KeepWhich
    "Первый в группе",                                                                  // KeepFirst
    "Самый старый",                                                                     // KeepOldest
    "Самый новый",                                                                      // KeepNewest
    "С самым коротким путём",                                                           // KeepShortest
    "Все файлы из папки:",                                                              // KeepUnder
    "Выбрать…",                                                                         // ChooseKeepFolder
    "Папка, файлы которой оставить",                                                    // KeepFolderTitle
    "Что сделать с остальными",                                                         // OthersWhat
    "Переместить в корзину",                                                            // ActTrash
    "Удалить безвозвратно",                                                             // ActDelete
    "Заменить жёсткой ссылкой на оставленный файл",                                     // ActLink
    "Заменить клоном оставленного файла (общие блоки)",                                 // ActClone
    "Групп:",                                                                           // PlanGroups
    "Файлов:",                                                                          // PlanFiles
    "Освободится:",                                                                     // PlanFrees
    "Действие",                                                                         // ColumnAct
    "Файл",                                                                             // ColumnFile
    "Оставляемый файл",                                                                 // ColumnKept
    "в корзину",                                                                        // StepTrash
    "удалён",                                                                           // StepDelete
    "жёсткая ссылка",                                                                   // StepLink
    "клон",                                                                             // StepClone
    "Начать",                                                                           // CleanupStart
    "Закрыть",                                                                          // CleanupClose
    "Обработано файлов:",                                                               // ResultFiles
    "освобождено:",                                                                     // ResultFreed
    "пропущено:",                                                                       // ResultSkipped
    "Удалять безвозвратно этот и другие такие файлы этой очистки?",                     // DeleteForGoodRest
    "Файлов оставлено на месте: %1. Их имена содержат перевод строки или их пути длиннее 4095 байт, "
    "поэтому в список они не взяты.",  // FilesLeftAlone
    "Не удаётся загрузить рисунок",    // CannotLoadPicture
    "файл не открывается",             // PictureUnreadable
    "файл слишком велик",              // PictureTooLarge
    "Найдено копий: %2, в окне показаны первые %1. Поиск искал среди всех файлов; остальные копии "
    "покажет новый поиск, когда лишние будут удалены.",  // RowsCut
    "В списке больше строк, чем можно показать: показаны первые %1. Остальные покажет новый поиск, "
    "когда лишние копии будут удалены.",                            // ListRowsCut
    "%1",                                                           // DayOfMonth
    "Записать список копий в файл CSV или JSON",                    // ExportListHint
    "Оставить в каждой группе копий один файл и убрать остальные",  // RemoveExtrasHint
    "Файл, удаляемый кнопкой «Удалить файл», перемещается в корзину; "
    "без отметки он удаляется безвозвратно",                                  // DeleteToTrashHint
    "Какой файл каждой группы останется на месте",                            // KeepRuleHint
    "Папка, файлы из которой остаются на месте",                              // KeepFolderHint
    "Выбрать папку, файлы из которой останутся на месте",                     // ChooseKeepFolderHint
    "Переместить остальные файлы группы в корзину, откуда их можно вернуть",  // ActTrashHint
    "Удалить остальные файлы группы безвозвратно, мимо корзины",              // ActDeleteHint
    "Заменить остальные файлы жёсткими ссылками на оставленный: "
    "все пути остаются, место освобождается",                                        // ActLinkHint
    "Заменить остальные файлы клонами оставленного, с общими блоками (Btrfs, XFS)",  // ActCloneHint
    "Что будет сделано: действие, файл и оставляемый файл",                          // PlanPreviewHint
    "Сделать выбранное действие с лишними копиями",                                  // CleanupStartHint
};

}  // namespace

// LanguageTable::text() comes here when a loaded table has no own entry for n or an empty one, so
// the wording must make sense on its own beside texts of another language. Some texts carry the
// markers %1 and %2, which are returned unfilled. The number of a marker, not its position, ties
// it to a value: the text for RowsCut names %2 before %1, and a new wording may reorder them but
// has to keep their numbers. Neighbouring literals with no comma between them form one string, so
// a long text may span lines, while a comma lost between two entries would join them and move
// every later text down by one number.
std::string own_russian_text(int n) {
  // The range is half open: kFirstOwnEntry is the first number accepted, and kFirstOwnEntry +
  // kOwnEntries is the first one rejected above it. The test has to come before the cast below,
  // because a smaller n would give a negative difference, which turns into a huge index as
  // std::size_t. Negative numbers and those of the numbered part of the table end here too, with
  // an empty string.
  if (n < vr::kFirstOwnEntry || n >= vr::kFirstOwnEntry + vr::kOwnEntries) return {};
  // kFirstOwnEntry itself reads index 0, and kFirstOwnEntry + 3 reads index 3, the text for
  // CannotOpenFile. The array holds plain pointers; the return builds a new std::string, so the
  // caller owns its copy.
  return kOwnRussian[static_cast<std::size_t>(n - vr::kFirstOwnEntry)];
}

}  // namespace vr::lang
