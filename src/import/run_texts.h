#pragma once

#include "import/safe_text.h"

#include <QDir>
#include <QString>

namespace korvel {

// The import page's own texts, shared by the page and the command line.
inline QString ImportStartLine() {
    return u"Загрузка данных в БД..."_qs;
}
inline QString ImportEndLine(int newRecords) {
    return u"Загружено новых записей - "_qs + QString::number(newRecords);
}
inline QString HarvestStartLine() {
    return u"Обновление списка наименований..."_qs;
}
inline QString HarvestEndLine(int newNames) {
    return u"Загружено новых наименований - "_qs + QString::number(newNames);
}
inline QString ProcessedText(int files) {
    return u"Обработано записей - "_qs + QString::number(files);
}
inline QString NoXmlFilesMessage() {
    return u"Не найдены файлы *.xml! Выберите другую папку."_qs;
}
inline QString StoppedLine(int done, int total) {
    return u"Обработка остановлена: обработано файлов - %1 из %2"_qs.arg(done).arg(total);
}

// A file the parser could not read: what happened to it and what to check,
// then the parser's own reason.
inline QString UnreadFileMessage(const QString& path, const QString& reason) {
    return u"Файл %1 пропущен: его не удалось прочитать как документ XML. Проверьте, что это "
           "файл ИПРА и что он не повреждён.\nПричина: %2"_qs.arg(
               SafeText(QDir::toNativeSeparators(path)), SafeLines(reason));
}
// The check box of that message, which silences the rest of the run's.
inline QString NoMoreUnreadFileMessagesText() {
    return u"Больше не показывать до конца загрузки"_qs;
}

// How a run ended, in its k_import_run row.
inline QString RunDoneText() {
    return u"завершена"_qs;
}
inline QString RunStoppedText() {
    return u"остановлена"_qs;
}
inline QString RunEndedEarlyText() {
    return u"прервана"_qs;
}

// A database provisioned before the one-request store, or a login without the right to
// call it: nothing is stored.
inline QString NoOneRequestStoreLine() {
    return u"В базе данных нет функции korvel_store_ipra или нет права её вызывать: файлы не "
           "загружены. Обновите схему базы данных (korvel-provision)."_qs;
}

// The closing count of a run's files, whatever became of them.
inline QString FileCountsLine(int stored, int unchanged, int refused, int skipped) {
    return u"Файлов: загружено - %1, без изменений - %2, отклонено - %3, пропущено - %4"_qs
        .arg(stored)
        .arg(unchanged)
        .arg(refused)
        .arg(skipped);
}

// A reader's or a conversion's text names no file; what the user sees must.
inline QString WithFileName(const QString& text, const QString& path) {
    return u"%1\nФайл: %2"_qs.arg(SafeLines(text), SafeText(QDir::toNativeSeparators(path)));
}

}  // namespace korvel
