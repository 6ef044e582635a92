/*
 * Keeps the program's own entries in one table fixed at compile time and answers lookups by
 * number, by key and by line position. Each row ties an entry of vr::T to its key and Russian
 * wording, and a check during the build holds the rows to the enum's order, so a number becomes a
 * row by subtraction alone. Keys are found by scanning the same table. Line positions go through a
 * second, frozen list that yields entries, not wordings. Nothing here changes at run time, so the
 * lookups need no set-up and may come in any order.
 */
#include "lang/own_texts.h"

#include <array>
#include <cstddef>

namespace vr::lang {
namespace {

using vr::T;

// A row of the table: the entry, its key (the enum's name, so the two cannot part) and its wording.
#define VR_OWN(name, russian) \
  OwnText { T::name, #name, (russian) }

// Every own entry, in the order of vr::T.
constexpr std::array<OwnText, vr::kOwnEntries> kOwnTexts = {{
    VR_OWN(CannotCreateFile, "Не удаётся создать файл"),
    VR_OWN(CannotCreateFolder, "Не удаётся создать папку"),
    VR_OWN(CannotOpenFolder, "Не удаётся открыть папку"),
    VR_OWN(CannotOpenFile, "Не удаётся открыть файл"),
    VR_OWN(ExportList, "Экспорт списка копий…"),
    VR_OWN(ExportFailed, "Не удаётся записать список копий в файл"),
    VR_OWN(ExportWritten, "Список копий записан в файл"),
    VR_OWN(FileChanged, "Файл изменился после поиска и оставлен как есть:"),
    VR_OWN(LastCopyKept, "Других неизменённых копий этого файла больше нет, последняя копия не удаляется:"),
    VR_OWN(DeleteToTrash, "Удалять в корзину"),
    VR_OWN(GoesToTrash, "Файл будет перемещён в корзину."),
    VR_OWN(GoesForGood, "Файл будет удалён безвозвратно."),
    VR_OWN(CannotTrash, "Этот файл нельзя переместить в корзину:"),
    VR_OWN(DeleteForGood, "Удалить его безвозвратно?"),
    VR_OWN(RemoveExtras, "Удалить лишние копии…"),
    VR_OWN(CleanupTitle, "Удаление лишних копий"),
    VR_OWN(KeepWhich, "Какой файл каждой группы оставить"),
    VR_OWN(KeepFirst, "Первый в группе"),
    VR_OWN(KeepOldest, "Самый старый"),
    VR_OWN(KeepNewest, "Самый новый"),
    VR_OWN(KeepShortest, "С самым коротким путём"),
    VR_OWN(KeepUnder, "Все файлы из папки:"),
    VR_OWN(ChooseKeepFolder, "Выбрать…"),
    VR_OWN(KeepFolderTitle, "Папка, файлы которой оставить"),
    VR_OWN(OthersWhat, "Что сделать с остальными"),
    VR_OWN(ActTrash, "Переместить в корзину"),
    VR_OWN(ActDelete, "Удалить безвозвратно"),
    VR_OWN(ActLink, "Заменить жёсткой ссылкой на оставленный файл"),
    VR_OWN(ActClone, "Заменить клоном оставленного файла (общие блоки)"),
    VR_OWN(PlanGroups, "Групп:"),
    VR_OWN(PlanFiles, "Файлов:"),
    VR_OWN(PlanFrees, "Освободится:"),
    VR_OWN(ColumnAct, "Действие"),
    VR_OWN(ColumnFile, "Файл"),
    VR_OWN(ColumnKept, "Оставляемый файл"),
    VR_OWN(StepTrash, "в корзину"),
    VR_OWN(StepDelete, "удалён"),
    VR_OWN(StepLink, "жёсткая ссылка"),
    VR_OWN(StepClone, "клон"),
    VR_OWN(CleanupStart, "Начать"),
    VR_OWN(CleanupClose, "Закрыть"),
    VR_OWN(ResultFiles, "Обработано файлов:"),
    VR_OWN(ResultFreed, "освобождено:"),
    VR_OWN(ResultSkipped, "пропущено:"),
    VR_OWN(DeleteForGoodRest, "Удалять безвозвратно этот и другие такие файлы этой очистки?"),
    VR_OWN(FilesLeftAlone,
           "Файлов оставлено на месте: %1. Их имена содержат перевод строки или их пути длиннее 4095 байт, "
           "поэтому в список они не взяты."),
    VR_OWN(CannotLoadPicture, "Не удаётся загрузить рисунок"),
    VR_OWN(PictureUnreadable, "файл не открывается"),
    VR_OWN(PictureTooLarge, "файл слишком велик"),
    VR_OWN(RowsCut,
           "Найдено копий: %2, в окне показаны первые %1. Удаление лишних копий, экспорт, фильтр, сортировка "
           "и файлы без копий охватывают все найденные группы."),
    VR_OWN(ListRowsCut,
           "В списке больше строк, чем можно показать: показаны первые %1. Остальные покажет новый поиск, "
           "когда лишние копии будут удалены."),
    VR_OWN(DayOfMonth, "%1"),
    VR_OWN(ExportListHint, "Записать список копий в файл CSV или JSON"),
    VR_OWN(RemoveExtrasHint, "Оставить в каждой группе копий один файл и убрать остальные"),
    VR_OWN(DeleteToTrashHint,
           "Файл, удаляемый кнопкой «Удалить файл», перемещается в корзину; "
           "без отметки он удаляется безвозвратно"),
    VR_OWN(KeepRuleHint, "Какой файл каждой группы останется на месте"),
    VR_OWN(KeepFolderHint, "Папка, файлы из которой остаются на месте"),
    VR_OWN(ChooseKeepFolderHint, "Выбрать папку, файлы из которой останутся на месте"),
    VR_OWN(ActTrashHint, "Переместить остальные файлы группы в корзину, откуда их можно вернуть"),
    VR_OWN(ActDeleteHint, "Удалить остальные файлы группы безвозвратно, мимо корзины"),
    VR_OWN(ActLinkHint,
           "Заменить остальные файлы жёсткими ссылками на оставленный: "
           "все пути остаются, место освобождается"),
    VR_OWN(ActCloneHint, "Заменить остальные файлы клонами оставленного, с общими блоками (Btrfs, XFS)"),
    VR_OWN(PlanPreviewHint, "Что будет сделано: действие, файл и оставляемый файл"),
    VR_OWN(CleanupStartHint, "Сделать выбранное действие с лишними копиями"),
    VR_OWN(SearchEnded, "Поиск копий закончен"),
    VR_OWN(CleanupEnded, "Удаление лишних копий закончено"),
    VR_OWN(ExportEnded, "Экспорт списка копий закончен"),
    VR_OWN(NotEqualAnyMore, "Файл больше не совпадает с оставляемой копией и оставлен как есть:"),
    VR_OWN(DeleteForGoodCount, "Удалить безвозвратно файлов: %1 (%2)? Это нельзя отменить."),
    VR_OWN(GroupsLeftOut, "Групп без файла в этой папке: %1, они оставлены как есть"),
    VR_OWN(NoKeepFolder, "Выберите папку, файлы которой оставить"),
    VR_OWN(PreviewCut, "Показаны первые %1 из %2"),
    VR_OWN(NoBlockSharingHere,
           "Эта файловая система не умеет делить блоки между файлами: клон здесь сделать нельзя."),
    VR_OWN(ResultMoved, "перемещено в корзину:"),
    VR_OWN(CleanupWaits, "Ждём, пока закончится очистка в другой копии программы"),
    VR_OWN(ReasonChanged, "изменились"),
    VR_OWN(ReasonKeptChanged, "оставляемый файл изменён или исчез"),
    VR_OWN(ReasonGone, "исчезли"),
    VR_OWN(ReasonNotEqual, "больше не равны"),
    VR_OWN(ReasonLinkedFolder, "ссылка на пути"),
    VR_OWN(ReasonOtherFileSystem, "другая файловая система"),
    VR_OWN(ReasonNoBlockSharing, "нет общих блоков"),
    VR_OWN(ReasonReadOnly, "только для чтения"),
    VR_OWN(ReasonProtected, "в защищённых папках"),
    VR_OWN(ReasonNoTrash, "нет корзины"),
    VR_OWN(ReasonLastCopy, "последняя копия"),
    VR_OWN(ReasonFailed, "ошибка"),
    VR_OWN(SortSearchOrder, "В порядке поиска"),
    VR_OWN(SortByCopies, "По числу копий в группе"),
    VR_OWN(SortByWaste, "По месту, которое занимают лишние копии"),
    VR_OWN(SortHeaderHint,
           "Щелчок по заголовку упорядочивает группы по этому столбцу, повторный — в обратном порядке; "
           "правая кнопка — другие порядки"),
    VR_OWN(FilterGroupsItem, "Фильтр групп…"),
    VR_OWN(FilterGroupsHint,
           "Показывать только группы, в которых есть файл с такой частью пути, маской или размером"),
    VR_OWN(FilterTextLabel, "Путь или маска:"),
    VR_OWN(FilterTextHint,
           "Часть пути или маска с * и ? (*.jpg, */Camera/*), без учёта регистра: остаются группы, где есть "
           "такой файл"),
    VR_OWN(FilterSizeLabel, "Не меньше:"),
    VR_OWN(FilterSizeHint, "Наименьший размер файла: байты или число с К, М, Г (1,5М)"),
    VR_OWN(FilterCloseHint, "Закрыть фильтр (Esc) и показать все группы"),
    VR_OWN(FilterFolderLabel, "Только группы с файлом в папке"),
    VR_OWN(ShownGroups, "показано групп: %1 из %2"),
    VR_OWN(HiddenInOneFolder, "скрыто групп в одной папке: %1"),
    VR_OWN(OnlyShownGroups, "Только показанные группы: %1 из %2"),
    VR_OWN(GroupsPastView, "за пределами окна: %1"),
    VR_OWN(AcrossItem, "Только копии в разных папках поиска"),
    VR_OWN(AcrossHint,
           "Показывать только группы с файлами в двух и более папках, из которых составлен список"),
    VR_OWN(ProtectedPage, "Защита"),
    VR_OWN(ProtectedCaption, "Защищённые папки: их файлы никогда не удаляются и не заменяются"),
    VR_OWN(ProtectedAdd, "Добавить папку…"),
    VR_OWN(ProtectedRemove, "Убрать из списка"),
    VR_OWN(ProtectedFolderTitle, "Папка, которую защитить"),
    VR_OWN(ProtectedListHint,
           "Файлы в этих папках и их подпапках не трогает ни удаление лишних копий, ни удаление без второго "
           "вопроса"),
    VR_OWN(ProtectedAddHint, "Добавить защищённую папку"),
    VR_OWN(ProtectedRemoveHint, "Снять защиту с выбранной папки"),
    VR_OWN(ProtectedRowTip, "Файл в защищённой папке: удаление лишних копий его не тронет"),
    VR_OWN(ProtectedDeleteQuestion, "Этот файл лежит в защищённой папке. Всё равно удалить его?"),
    VR_OWN(ProtectedRemoveQuestion, "Снять защиту с папки %1?"),
    VR_OWN(PlanProtected, "Защищённые папки: не тронуто файлов %1, групп целиком %2"),
    VR_OWN(UniqueFilesItem, "Файлы без копий…"),
    VR_OWN(UniqueFilesHint, "Файлы списка, у которых поиск не нашёл копий"),
    VR_OWN(UniqueTitle, "Файлы без копий"),
    VR_OWN(UniqueFirstOnly, "Только файлы первой папки, у которых нет копии в остальных:"),
    VR_OWN(UniqueFirstOnlyHint,
           "Что из первой папки (например, карты памяти) ещё не скопировано в остальные"),
    VR_OWN(UniqueCount, "Файлов: %1, общим весом %2"),
    VR_OWN(UniqueListCut, "Список копий был загружен не полностью: у части этих файлов копии могут быть"),
    VR_OWN(UniqueNoList, "Не удаётся прочитать список файлов Report.vrl"),
    VR_OWN(UniqueExport, "Экспорт…"),
    VR_OWN(UniqueExportHint, "Записать эти файлы в файл CSV или JSON"),
    VR_OWN(UniqueExportTitle, "Экспорт списка файлов без копий"),
    VR_OWN(UniqueListHint, "Щелчок по заголовку упорядочивает файлы по столбцу"),
    VR_OWN(UndoCleanupItem, "Отменить последнюю очистку"),
    VR_OWN(UndoCleanupHint,
           "Вернуть файлы последней очистки из корзины на их места и снова сделать связанные копии "
           "отдельными файлами"),
    VR_OWN(UndoCleanupQuestion, "Вернуть на свои места файлов: %1?"),
    VR_OWN(UndoCleanupDeleted, "Удалённые навсегда файлы (%1) вернуть нельзя."),
    VR_OWN(UndoCleanupDone, "Возвращено файлов: %1, не возвращено: %2"),
    VR_OWN(UndoReasonTaken, "место занято"),
    VR_OWN(PathColumn, "Путь"),
    VR_OWN(CloseButton, "Закрыть"),
    VR_OWN(HelpFolder, "Russian"),
    VR_OWN(QtLanguage, "ru"),
    VR_OWN(CliUsage, "Вызов:"),
    VR_OWN(CliCommandsTitle, "Команды:"),
    VR_OWN(CliOptionsTitle, "Параметры:"),
    VR_OWN(CliExitCodesTitle, "Коды завершения:"),
    VR_OWN(CliMoreHelp, "Подробнее: «%1»."),
    VR_OWN(CliExitDone, "выполнено"),
    VR_OWN(CliExitCopies, "найдены копии (find --exit-code)"),
    VR_OWN(CliExitUsage, "неверный вызов"),
    VR_OWN(CliExitSkipped, "часть файлов пропущена или не обработана"),
    VR_OWN(CliExitStopped, "остановлено по Ctrl+C (другим сигналом: 128 + его номер)"),
    VR_OWN(CliWindowSynopsis, "[ПАПКА]"),
    VR_OWN(CliFindSynopsis, "[ПАРАМЕТР]... ПАПКА..."),
    VR_OWN(CliFindSummary, "найти копии файлов в папках и вывести их"),
    VR_OWN(
        CliFindPurpose,
        "Обходит папки, как при создании списка файлов в окне (мусорные файлы не перемещаются), находит "
        "файлы с одинаковым содержимым тем же точным поиском и выводит их: по одному пути в строке и пустая "
        "строка между группами, как в fdupes и jdupes. Пути полные, ссылки в заданных папках раскрыты."),
    VR_OWN(CliProgramPurpose,
           "Ищет копии файлов. Без команды открывает окно программы, с заданной папкой в поле папки поиска."),
    VR_OWN(CliMetaMask, "МАСКА"),
    VR_OWN(CliMetaSize, "РАЗМЕР"),
    VR_OWN(CliMetaNumber, "ЧИСЛО"),
    VR_OWN(CliOptMask,
           "только файлы этой маски, как в поле маски окна: *.jpg или *.* для всех файлов (по умолчанию)"),
    VR_OWN(CliOptExclude,
           "пропускать файлы этой маски (можно указать несколько раз); маски исключений, отмеченные в "
           "настройках окна, тоже действуют"),
    VR_OWN(CliOptNoDefaultExcludes, "не применять маски исключений из настроек окна"),
    VR_OWN(CliOptMinSize, "только файлы не меньше РАЗМЕР байт (суффиксы K, M, G, T: степени 1024)"),
    VR_OWN(CliOptThreads,
           "потоков для чтения папок и файлов (по умолчанию: сколько нужно, не больше числа ядер)"),
    VR_OWN(CliOptAcross, "только группы с файлами в двух и более заданных папках"),
    VR_OWN(CliOptUnique,
           "вместо копий вывести файлы без копий; с --across — файлы первой папки, у которых нет копии в "
           "остальных"),
    VR_OWN(CliOptJson, "вывести JSON, как экспорт списка в окне"),
    VR_OWN(CliOptCsv, "вывести CSV, как экспорт списка в окне"),
    VR_OWN(CliOptPrint0, "завершать каждый путь символом NUL, а каждую группу — ещё одним"),
    VR_OWN(CliOptExitCode, "код завершения 1, если найдены копии"),
    VR_OWN(CliOptHelp, "показать эту справку и выйти"),
    VR_OWN(CliOptVersion, "показать версию и выйти"),
    VR_OWN(CliUnknownOption, "неизвестный параметр: %1"),
    VR_OWN(CliNoValueWanted, "параметр %1 не принимает значения"),
    VR_OWN(CliMissingValue, "параметру %1 нужно значение"),
    VR_OWN(CliBadValue, "неверное значение %1: %2"),
    VR_OWN(CliOptionsClash, "%1 и %2 нельзя указывать вместе"),
    VR_OWN(CliNoFolders, "не задана папка"),
    VR_OWN(CliNotAFolder, "это не папка: %1"),
    VR_OWN(CliAcrossNeedsTwo, "%1 требует двух или более папок"),
    VR_OWN(CliStopped, "остановлено"),
    VR_OWN(CliCannotWrite, "не удаётся записать вывод: %1"),
    VR_OWN(CliEntriesSkipped, "пропущено файлов и папок, которые не удалось прочитать: %1"),
    VR_OWN(CliStageWalk, "обход папок"),
    VR_OWN(CliStageSizes, "размеры"),
    VR_OWN(CliStageContents, "сравнение"),
    VR_OWN(CliStagePairs, "пары"),
    VR_OWN(CliStageGroups, "группы"),
    VR_OWN(CliStageActs, "очистка"),
    VR_OWN(CliFolders, "папок"),
    VR_OWN(CliFiles, "файлов"),
    VR_OWN(CliPerSecond, "/с"),
    VR_OWN(CliCleanSynopsis, "--keep ПРАВИЛО --act ДЕЙСТВИЕ [ПАРАМЕТР]... СПИСОК|ПАПКА..."),
    VR_OWN(CliCleanSummary, "убрать лишние копии из списка или из нового поиска"),
    VR_OWN(
        CliCleanPurpose,
        "Удаляет лишние копии так же, как окно: СПИСОК, записанный командой find --json или --csv (или "
        "экспортом окна), или новый поиск в папках. Каждый файл достигается без ссылок и проверяется прямо "
        "перед действием; файлы списка сначала побайтно сравниваются с оставляемым файлом; последняя копия "
        "не удаляется никогда; файлы защищённых папок не трогаются; каждое действие записывается в журнал "
        "очистки. В конце — итог: сделано, пропущено по причинам, перемещено или освобождено байт."),
    VR_OWN(CliMetaRule, "ПРАВИЛО"),
    VR_OWN(CliMetaAct, "ДЕЙСТВИЕ"),
    VR_OWN(CliMetaFolder, "ПАПКА"),
    VR_OWN(CliOptKeep,
           "какой файл каждой группы остаётся: first (первый), oldest (самый старый), newest (самый новый), "
           "shortest (с самым коротким путём) или folder:ПАПКА (файлы из неё)"),
    VR_OWN(CliOptAct,
           "что сделать с остальными: trash (в корзину), delete (удалить безвозвратно), hardlink (заменить "
           "жёсткой ссылкой на оставленный) или clone (клоном с общими блоками)"),
    VR_OWN(CliOptDryRun, "вывести план (действие, файл, оставляемый файл) и ничего не менять"),
    VR_OWN(CliOptProtect,
           "никогда не трогать файлы этой папки (можно указать несколько раз); группа с таким файлом "
           "оставляет его"),
    VR_OWN(CliOptYes, "удалять безвозвратно (delete) без вопроса"),
    VR_OWN(CliMissingOption, "нужен параметр %1"),
    VR_OWN(CliKeepNeedsFolder, "правилу folder нужна папка: --keep folder:ПАПКА"),
    VR_OWN(CliListOrFolders, "задайте один список или папки, но не то и другое"),
    VR_OWN(CliNoListOrFolder, "не задан ни список, ни папка"),
    VR_OWN(CliNotAList, "это не список копий: %1"),
    VR_OWN(CliOnlyForFolders, "%1 относится к поиску в папках, а не к списку"),
    VR_OWN(CliNeedsYes, "безвозвратное удаление вне терминала требует --yes"),
    VR_OWN(CliCannotUseWork, "не удаётся открыть рабочую папку для журнала очистки: %1"),
    VR_OWN(CliDeleteQuestion, "Удалить безвозвратно файлов: %1 (%2)?"),
    VR_OWN(CliYesNo, "[да/Нет]"),
    VR_OWN(CliYesAnswers, "y yes д да"),
    VR_OWN(CliNothingChanged, "ничего не изменено"),
    VR_OWN(CliPlanSummary, "План: групп %1, файлов %2, %3"),
    VR_OWN(CliPlanProtected, "в защищённых папках остаются файлов: %1 (групп целиком: %2)"),
    VR_OWN(CliPlanLeftOut, "групп без файла в папке оставления, оставлены как есть: %1"),
    VR_OWN(CliNoCopies, "копий не найдено"),
    VR_OWN(CliStoppedCleanup, "остановлено; сделанное осталось сделанным, остальные файлы не тронуты"),
    VR_OWN(WhereCopiesAre, "Где лежат копии…"),
    VR_OWN(WhereCopiesAreHint, "Картина места, которое занимают лишние копии, папка за папкой"),
    VR_OWN(FolderCopies, "Папки-копии…"),
    VR_OWN(FolderCopiesHint, "Группы папок, все файлы которых со всеми подпапками — копии друг друга"),
    VR_OWN(OverviewTitle, "Где лежат копии"),
    VR_OWN(OverviewUp, "Вверх"),
    VR_OWN(OverviewUpHint, "Показать папку уровнем выше (Backspace)"),
    VR_OWN(OverviewMapHint,
           "Площадь папки — место её лишних копий. Щелчок: её группы в окне результатов; двойной щелчок: "
           "открыть её здесь"),
    VR_OWN(OverviewListHint,
           "Папки с лишними копиями; двойной щелчок или Enter: их группы в окне результатов"),
    VR_OWN(OverviewFolderColumn, "Папка"),
    VR_OWN(OverviewCopiesColumn, "Лишних копий"),
    VR_OWN(OverviewSizeColumn, "Размер"),
    VR_OWN(OverviewFigures, "лишних копий: %1, %2; это %3 % файлов папки"),
    VR_OWN(OverviewOwnFiles, "файлы в самой папке"),
    VR_OWN(OverviewEmpty, "В окне результатов нет лишних копий"),
    VR_OWN(OverviewKeepRule, "Лишние копии — все файлы группы, кроме оставляемых правилом «%1»"),
    VR_OWN(FolderCopiesTitle, "Папки-копии"),
    VR_OWN(FolderCopiesSameNames, "Также те же имена и расположение файлов"),
    VR_OWN(FolderCopiesSameNamesHint,
           "Считать копиями только папки, где каждый файл лежит под тем же именем в той же подпапке"),
    VR_OWN(FolderCopiesGroup, "Группа %1: папок %2, в каждой файлов %3, %4"),
    VR_OWN(FolderFilesColumn, "Файлов"),
    VR_OWN(FolderFateColumn, "Что будет"),
    VR_OWN(FolderStays, "остаётся"),
    VR_OWN(FolderCopiesNone, "Папок, все файлы которых — копии друг друга, не найдено"),
    VR_OWN(FolderCopiesNoList,
           "Нет списка файлов поиска, поэтому не видно, что ещё лежит в папках. Создайте список и начните "
           "поиск снова"),
    VR_OWN(FolderCopiesListHint,
           "Группы папок-копий, самые большие первыми; «Что будет» говорит, что сделает выбранное правило"),
    VR_OWN(KeepWhichFolder, "Какую папку каждой группы оставить"),
    VR_OWN(FolderKeepFirst, "Первую в группе"),
    VR_OWN(FolderKeepOldest, "Самую старую (по её самому старому файлу)"),
    VR_OWN(FolderKeepNewest, "Самую новую (по её самому старому файлу)"),
    VR_OWN(FolderKeepShortest, "С самым коротким путём"),
    VR_OWN(FolderKeepUnder, "Все папки внутри папки:"),
    VR_OWN(FolderKeepRuleHint, "Какая папка каждой группы остаётся; файлы остальных сверяются с её файлами"),
    VR_OWN(FolderKeepFolderTitle, "Папка, в которой оставить папки"),
    VR_OWN(FolderOthersWhat, "Что сделать с файлами остальных папок"),
    VR_OWN(FolderPlanFolders, "Папок уйдёт:"),
    VR_OWN(FoldersRemoved, "удалено опустевших папок:"),
    VR_OWN(FolderExport, "Экспорт списка папок…"),
    VR_OWN(FolderExportHint, "Записать группы папок в файл CSV или JSON (Ctrl+E)"),
    VR_OWN(FolderExportWritten, "Список папок записан в файл"),
    VR_OWN(FolderExportFailed, "Не удаётся записать список папок в файл"),
    VR_OWN(FolderStartHint, "Сделать выбранное с файлами остальных папок и убрать опустевшие папки"),
}};

#undef VR_OWN

// Proves, row by row, that row i holds the entry numbered kFirstOwnEntry + i. own_russian_text()
// depends on this: it goes from a number straight to a row and never looks at the row's name. With
// two neighbouring rows swapped it would return the wrong wording without any sign of it, so the
// order is checked here, while compiling. The function is constexpr because the assertion below
// has to evaluate it during the build; it has no work to do in the running program.
constexpr bool in_enum_order() {
  // Runs over the array's full size, vr::kOwnEntries, and not over the number of rows written
  // above. A std::array accepts fewer initializers than its size and fills the rest with zeroed
  // rows, so a forgotten row does not fail by itself. Such a row at the end has a name of value 0,
  // which differs from the number expected there as long as kFirstOwnEntry is above 0. One row too
  // many is refused by the compiler before this loop matters.
  for (std::size_t i = 0; i < kOwnTexts.size(); ++i) {
    // Both sides are brought to int, since the index is unsigned and the name is an enum value.
    // Example: row 0 is CannotCreateFile and must equal kFirstOwnEntry, row 1 is
    // CannotCreateFolder and must equal kFirstOwnEntry + 1. If those two rows changed places, the
    // comparison would already fail at i = 0. A row left out in the middle shifts all the later
    // ones up by one, so it fails at the place of the gap.
    if (static_cast<int>(kOwnTexts[i].name) != vr::kFirstOwnEntry + static_cast<int>(i)) return false;
  }
  // Reaching this point also means that no entry occurs twice, because each row matched a
  // different number. As the macro makes every key from the entry's name, the keys are then unique
  // too, which own_entry_named() relies on when it stops at the first match.
  return true;
}
// A new entry therefore goes into the enum and into the table at the same position, or the build
// stops here. Only the order is checked: wordings are not looked at, so markers such as %1 and %2
// have to be kept in step with the code that fills them in by hand. The unkeyed list below is not
// covered either, and need not be, since its order follows old files and not the enum.
static_assert(in_enum_order(), "one row per own entry of vr::T, in its order");

// The entries an "@Own" section without keys gave, line by line: the files written before the
// section was keyed. Frozen: new entries are found by their keys only.
constexpr std::array<T, 64> kUnkeyedOrder = {{
    T::CannotCreateFile,  T::CannotCreateFolder,
    T::CannotOpenFolder,  T::CannotOpenFile,
    T::ExportList,        T::ExportFailed,
    T::ExportWritten,     T::FileChanged,
    T::LastCopyKept,      T::DeleteToTrash,
    T::GoesToTrash,       T::GoesForGood,
    T::CannotTrash,       T::DeleteForGood,
    T::RemoveExtras,      T::CleanupTitle,
    T::KeepWhich,         T::KeepFirst,
    T::KeepOldest,        T::KeepNewest,
    T::KeepShortest,      T::KeepUnder,
    T::ChooseKeepFolder,  T::KeepFolderTitle,
    T::OthersWhat,        T::ActTrash,
    T::ActDelete,         T::ActLink,
    T::ActClone,          T::PlanGroups,
    T::PlanFiles,         T::PlanFrees,
    T::ColumnAct,         T::ColumnFile,
    T::ColumnKept,        T::StepTrash,
    T::StepDelete,        T::StepLink,
    T::StepClone,         T::CleanupStart,
    T::CleanupClose,      T::ResultFiles,
    T::ResultFreed,       T::ResultSkipped,
    T::DeleteForGoodRest, T::FilesLeftAlone,
    T::CannotLoadPicture, T::PictureUnreadable,
    T::PictureTooLarge,   T::RowsCut,
    T::ListRowsCut,       T::DayOfMonth,
    T::ExportListHint,    T::RemoveExtrasHint,
    T::DeleteToTrashHint, T::KeepRuleHint,
    T::KeepFolderHint,    T::ChooseKeepFolderHint,
    T::ActTrashHint,      T::ActDeleteHint,
    T::ActLinkHint,       T::ActCloneHint,
    T::PlanPreviewHint,   T::CleanupStartHint,
}};

}  // namespace

// The span is a view of the table itself, without a copy. The array lives as long as the program
// does, so the span, and the keys and wordings reached through it, may be kept by the caller
// without any lifetime concern. The rows are const and cannot be changed through it. Position i in
// the span is entry kFirstOwnEntry + i, so a caller that walks it meets the entries in ascending
// number, for example when writing them out one after another.
std::span<const OwnText> own_texts() { return kOwnTexts; }

// Takes a number in the numbering of vr::T as a whole, not a row of this table. Example:
// kFirstOwnEntry + 2 gives row 2, CannotOpenFolder, and returns «Не удаётся открыть папку». No row
// has an empty wording, so an empty result can only mean that the number was outside the own
// entries, and a caller may use it as that test. A row added with an empty wording would end this.
std::string own_russian_text(int n) {
  // The accepted range is half-open: kFirstOwnEntry is the first number in it and kFirstOwnEntry +
  // kOwnEntries the first one past it. The test has to stand before the subtraction below. For n =
  // kFirstOwnEntry - 1 the difference is -1, which turns into the largest std::size_t when cast,
  // and operator[] does not check its index. Negative numbers are caught by the same lower bound.
  if (n < vr::kFirstOwnEntry || n >= vr::kFirstOwnEntry + vr::kOwnEntries) return {};
  // The wording is copied into a new std::string, so the caller owns the result and may change it,
  // for example to fill in %1, without touching the table. Markers come back as they are written
  // in the row; nothing is replaced here.
  return kOwnTexts[static_cast<std::size_t>(n - vr::kFirstOwnEntry)].russian;
}

// Finds an entry by its exact key. The keys are the spellings of the enumerators, so renaming an
// enumerator also renames its key, and a line in an existing language file that still uses the old
// spelling is no longer found. Changing the position of an entry, in the enum and the table
// together, leaves this lookup as it was. The argument is only read during the call and is not
// kept, so it may be a piece of a longer line.
std::optional<T> own_entry_named(std::string_view key) {
  // The rows stand in enum order and not alphabetically, so the search has to go through them one
  // by one. Example: "CannotOpenFile" is compared with the keys of rows 0, 1 and 2 and found in
  // row 3. An unknown key costs a pass over the whole table, a few hundred short comparisons.
  for (const OwnText& own : kOwnTexts) {
    // The comparison covers the whole key and its case, with no trimming. "cannotopenfile",
    // "CannotOpen" and "CannotOpenFile " with a space at its end all match nothing, so the caller
    // has to cut the key off before the "=" and remove any blanks around it first.
    if (own.key == key) return own.name;
  }
  return std::nullopt;
}

std::optional<T> unkeyed_own_entry(std::size_t line) {
  if (line >= kUnkeyedOrder.size()) return std::nullopt;
  // Gives the entry only. Its number and its Russian wording can be had from the entry itself:
  // cast to int, it is a valid argument for own_russian_text(), because every element of the list
  // is an own entry.
  return kUnkeyedOrder[line];
}

}  // namespace vr::lang
