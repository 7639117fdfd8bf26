/*
 * Holds the program's commands, options and exit statuses as tables, with the lookup by name. A
 * command's entry joins its help texts to the function that runs it, so what is printed and what
 * is run come from one place. Import, harvest and admin are run through a wrapper that sets up the
 * Qt application first; report is entered directly. The usage line of the bureau report also takes
 * its synopsis from here.
 */
#include "app/command_table.h"

#include "app/admin_commands.h"
#include "app/command_line.h"
#include "app/report_command.h"
#include "app/start_up.h"
#include "platform/qt_translations.h"

#include <QCoreApplication>

namespace korvel {

// Fits a command that wants a QStringList to the argc and argv form the table stores. The command
// is a template argument, so each instantiation is a plain function whose address can stand in an
// entry.
template <int (*command)(const QStringList& arguments)>
int underCoreApplication(int& argc, char** argv) {
    // Must exist before arguments() is called. Qt keeps the reference to argc, which is why it is
    // passed by reference all the way down.
    QCoreApplication app(argc, argv);
    installQtTranslations();
    return command(QCoreApplication::arguments());
}

namespace {

// The exit statuses of import and harvest after the words for status 0.
QString fileCommandExits(const QString& allDone) {
    // The numbers repeat what runFileCommand returns and have to change together with it. Refusal
    // outranks a failed move there: with 2 files refused and 1 not moved the status is 3, so 5 is
    // promised only when nothing was refused.
    return u"0 — "_qs + allDone +
           u"; 3 — прогон прошёл, но часть файлов отклонена (каждый назван в журнале); "
           u"1 — прогон прерван: оператор отвергнут базой, соединение потеряно, нет "
           u"соединения, ошибка в настройках, несовпадение версий, вход не выполнен (нужен "
           u"логин уровня 8 или 10); 2 — ошибка в командной строке или ПАПКА не папка; "
           u"4 — уже выполняется другая загрузка, и она не закончилась за --wait; "
           u"5 — прогон прошёл, ни один файл не отклонён, но часть файлов не удалось "
           u"перенести (--move-done, --move-failed; каждый назван в журнале)"_qs;
}

}  // namespace

// Each entry gives name, synopsis, description, exit statuses and the function to run. Report goes
// without underCoreApplication because runBureauReport makes its own application once it knows the
// format, and Qt allows only one at a time.
const std::vector<CommandEntry>& commandTable() {
    // Built on the first call and never changed afterwards, so references to the table and
    // pointers to its entries stay valid between calls.
    static const std::vector<CommandEntry> table{
        {u"import"_qs,
         u"ПАПКА [--wait СЕКУНДЫ] [--jobs N] [--force] [--move-done ПАПКА] [--move-failed "
         u"ПАПКА]"_qs,
         u"загрузить в базу данных все файлы ИПРА (*.xml) папки, как кнопка «Загрузить ИПРА "
         u"в базу данных»; журнал на стандартный вывод, сообщения на стандартный поток ошибок; "
         u"файл, чьё содержимое уже загружено, пропускается как «без изменений», с --force "
         u"загружается снова; --move-done и --move-failed переносят файл, когда его итог "
         u"записан (загружен или без изменений; отклонён), ничего не заменяя; --jobs N "
         u"загружает N файлов сразу, каждый своим соединением (по умолчанию по числу ядер, "
         u"не больше 8), с теми же строками и журналом в порядке папки"_qs,
         fileCommandExits(u"все файлы загружены или без изменений"_qs),
         underCoreApplication<runFileCommand>},
        {u"harvest"_qs, u"ПАПКА [--wait СЕКУНДЫ]"_qs,
         u"собрать из файлов папки наименования направивших организаций, как кнопка «Обновить "
         u"список организаций из ИПРА»"_qs,
         fileCommandExits(u"все файлы прочитаны"_qs), underCoreApplication<runFileCommand>},
        {u"admin"_qs,
         u"add-org НАЗВАНИЕ --short КРАТКОЕ [--inn ИНН] [--ogrn ОГРН] | add-login ИМЯ --level "
         u"N --org ID | set-password ИМЯ | disable-login ИМЯ | unlock ИМЯ | migrate-passwords | "
         u"close-ipra ID --reason N [--date ДАТА] [--note ТЕКСТ] | reopen-ipra ID"_qs,
         u"организация справочника: добавить (выводит её номер для --org; так в пустую базу "
         u"попадает первая организация); логины: добавить (с ролью базы данных), задать "
         u"пароль, отключить, открыть вход, закрытый после неудачных попыток, перевести "
         u"пароли, хранящиеся открытым текстом, в хеш; пароль со стандартного ввода; ИПРА: "
         u"закрыть без исполнения по причине справочника причин закрытия (дата — сегодня, "
         u"если не указана) и открыть вновь; для уровня 10 или члена роли korvel_owner; "
         u"каждая команда одной транзакцией"_qs,
         u"0 — сделано; 1 — не сделано: нет входа или прав, ошибка базы данных, нет пароля "
         u"на стандартном вводе; 2 — ошибка в командной строке"_qs,
         underCoreApplication<runAdminCommand>},
        {u"report"_qs,
         u"summary|overdue|sheet|results --from ДАТА --to ДАТА [--by issued|ending] [--org ID] "
         u"[--group N] [--ipra НОМЕР] --format xlsx|csv|pdf --out ФАЙЛ | bureau --from ДАТА "
         u"--to ДАТА [--org ID] --format xml|pdf|xlsx --out ПАПКА [--mark-sent]"_qs,
         u"составить отчёт без окна, как страница отчётов; bureau — сведения для бюро по "
         u"ИПРА периода, готовым к отправке: xml и pdf — по файлу на каждую ИПРА, xlsx — "
         u"реестр периода одним файлом; с --mark-sent — только ещё не отправленные или "
         u"изменённые после отправки, и записанные отмечаются как отправленные (уровни 8 и "
         u"10); вход по логину из настроек, уровень решает, что можно получить"_qs,
         u"0 — файл записан; 1 — отчёт не получен: нет соединения, нет входа, ничего не "
         u"найдено, файл не записать; 2 — ошибка в командной строке"_qs,
         runReportCommand},
    };
    return table;
}

// Help texts only: a row added here does not make the option understood, the parsing has to learn
// it separately.
const std::vector<OptionEntry>& optionTable() {
    static const std::vector<OptionEntry> table{
        {u"--settings ФАЙЛ"_qs,
         u"файл настроек (иначе KORVEL_SETTINGS, иначе ~/.config/korvel/korvel.ini); для окна "
         u"и команд, работающих с базой"_qs},
        {u"--dsn ИМЯ"_qs,
         u"источник данных ODBC или строка подключения ODBC (вместо connection/dsn и "
         u"KORVEL_DSN)"_qs},
        {u"--user ИМЯ"_qs, u"пользователь базы данных (вместо connection/user и KORVEL_USER)"_qs},
        {u"-h, --help"_qs, u"вывести эту справку и выйти"_qs},
        {u"--version"_qs, u"вывести версию программы и выйти"_qs},
    };
    return table;
}

// Borrows OptionEntry, with the status number in the place of the option. These are the statuses
// of the window, the help and the version; a command's own stand in its table entry.
const std::vector<OptionEntry>& exitStatusTable() {
    static const std::vector<OptionEntry> table{
        {u"0"_qs, u"окно программы закрыто (или вход отменён); справка или версия выведены"_qs},
        {u"1"_qs,
         u"окно не открыто: нет дисплея, нет соединения с базой данных, ошибка в настройках"_qs},
        {u"2"_qs, u"ошибка в командной строке: неизвестная команда или параметр"_qs},
    };
    return table;
}

// The name must match exactly, case included: "import" is found, "Import" gives null. The pointer
// leads into the static table, so the caller does not delete it; the loop variable has to remain a
// reference, as the address of a copy would dangle.
const CommandEntry* findCommand(const QString& name) {
    for (const CommandEntry& c : commandTable())
        if (c.name == name)
            return &c;
    return nullptr;
}

}  // namespace korvel
