/*
 * Lets the user describe how the program reaches its database, tries that description out and
 * stores it. Current settings are spread over the widgets by parsing the ODBC string, and
 * settings() builds the same kind of string back from the widgets, so the two directions have to
 * agree on keys and quoting. Both buttons that use the fields run problem() first, because
 * settings() joins the values without checking them. Saving goes through the connection check and
 * then the settings file, and the dialog is accepted once the write has succeeded.
 */
#include "app/connection_dialog.h"

#include "data/connection_check.h"
#include "data/errors.h"
#include "platform/dialogs.h"
#include "platform/odbc_catalog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace korvel {

namespace {

// Proposed as the user in shared mode whenever the field holds nothing or the built-in default; a
// name typed by hand is kept.
const QString kSharedAccount = u"korvel_app"_qs;

// The empty first entry means that no sslmode key is written at all. It has to stay at index 0,
// because fill() falls back to that index for a missing or unlisted mode.
const QStringList kSslModes{QString(),     u"disable"_qs,   u"allow"_qs,      u"prefer"_qs,
                            u"require"_qs, u"verify-ca"_qs, u"verify-full"_qs};

// KEY=value pairs of an ODBC connection string; a value in braces keeps its semicolons.
QList<QPair<QString, QString>> connectionPairs(const QString& text) {
    // Traced on "DRIVER={A;B};SERVER=db1": the first '=' is at 6 and a brace follows, so the value
    // runs to the '}' at 11 and gives "A;B". The next ';' is at 12, so the scan resumes at 13 and
    // reads SERVER as "db1". No further ';' leaves next at -1, which ends the loop.
    QList<QPair<QString, QString>> pairs;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype eq = text.indexOf(u'=', i);
        if (eq < 0)
            break;
        const QString key = text.mid(i, eq - i).trimmed();
        QString value;
        qsizetype next = eq + 1;
        if (next < text.size() && text.at(next) == u'{') {
            const qsizetype close = text.indexOf(u'}', next);
            // A length of -1 makes mid() take everything to the end, so a brace that is never
            // closed yields the rest of the text, and next is put at the end to stop the scan.
            value = text.mid(next + 1, close < 0 ? -1 : close - next - 1);
            next = close < 0 ? text.size() : text.indexOf(u';', close);
        } else {
            const qsizetype semi = text.indexOf(u';', next);
            value = text.mid(next, semi < 0 ? -1 : semi - next).trimmed();
            next = semi;
        }
        // Keys are stored in upper case because pairValue() compares exactly: "sslmode", as
        // settings() writes it, is found as "SSLMODE". Values keep their case.
        pairs.append({key.toUpper(), value});
        if (next < 0)
            break;
        i = next + 1;
    }
    return pairs;
}

// The pair that comes first in the string wins, whatever the order of keys: with SERVER and
// SERVERNAME asked for, "SERVERNAME=a;SERVER=b" gives "a". No match gives an empty string, the
// same as a key with an empty value.
QString pairValue(const QList<QPair<QString, QString>>& pairs, const QStringList& keys) {
    for (const auto& [key, value] : pairs)
        if (keys.contains(key))
            return value;
    return {};
}

// The psqlODBC driver to propose: the Unicode one when it is there.
QString preferredDriver(const QStringList& drivers) {
    // Two passes, so that list order can't put another PostgreSQL driver ahead of the Unicode one:
    // "PostgreSQL ANSI", "PostgreSQL Unicode" gives the second. With no PostgreSQL driver the
    // first of the list is taken, and an empty list gives a fixed name.
    for (const QString& d : drivers)
        if (d.contains(u"PostgreSQL"_qs, Qt::CaseInsensitive) &&
            d.contains(u"Unicode"_qs, Qt::CaseInsensitive))
            return d;
    for (const QString& d : drivers)
        if (d.contains(u"PostgreSQL"_qs, Qt::CaseInsensitive))
            return d;
    return drivers.value(0, u"PostgreSQL Unicode"_qs);
}

bool holdsAnyOf(const QString& text, QStringView characters) {
    for (QChar c : characters)
        if (text.contains(c))
            return true;
    return false;
}

}  // namespace

TfConnection::TfConnection(const ConnectionSettings& current, const QString& settingsPath,
                           QWidget* parent)
    : QDialog(parent), settingsPath_(settingsPath) {
    setObjectName(u"fConnection"_qs);
    setWindowTitle(u"Параметры подключения"_qs);

    rbDataSource = new QRadioButton(u"Источник данных ODBC"_qs, this);
    rbDataSource->setObjectName(u"rbDataSource"_qs);
    cbDataSource = new QComboBox(this);
    cbDataSource->setObjectName(u"cbDataSource"_qs);
    // Editable, so a name missing from the driver manager's list can be typed, and so that
    // setCurrentText() in fill() can show a saved one that is not among the items. The driver box
    // below relies on the same.
    cbDataSource->setEditable(true);
    cbDataSource->addItems(odbcDataSources());
    cbDataSource->setMinimumContentsLength(24);

    rbServer = new QRadioButton(u"Сервер PostgreSQL без источника данных"_qs, this);
    rbServer->setObjectName(u"rbServer"_qs);
    eServer = new QLineEdit(this);
    eServer->setObjectName(u"eServer"_qs);
    sePort = new QSpinBox(this);
    sePort->setObjectName(u"sePort"_qs);
    sePort->setRange(1, 65535);
    sePort->setValue(5432);
    eDatabase = new QLineEdit(u"korvel"_qs, this);
    eDatabase->setObjectName(u"eDatabase"_qs);
    cbDriver = new QComboBox(this);
    cbDriver->setObjectName(u"cbDriver"_qs);
    cbDriver->setEditable(true);
    const QStringList drivers = odbcDrivers();
    cbDriver->addItems(drivers);
    cbDriver->setCurrentText(preferredDriver(drivers));
    cbSslMode = new QComboBox(this);
    cbSslMode->setObjectName(u"cbSslMode"_qs);
    // The item's data holds the mode itself and its text is for the user. settings() and fill() go
    // by the data, so the wording of the empty entry can change freely.
    for (const QString& mode : kSslModes)
        cbSslMode->addItem(mode.isEmpty() ? u"как задано драйвером"_qs : mode, mode);

    cbAuth = new QComboBox(this);
    cbAuth->setObjectName(u"cbAuth"_qs);
    // Each item carries its SignInMode as data, and the rest of the class reads that instead of
    // the index, so the items can be reordered. The first one added becomes current, before any
    // handler is connected.
    cbAuth->addItem(u"общая учётная запись программы"_qs, int(SignInMode::Shared));
    cbAuth->addItem(u"своя учётная запись у каждого пользователя"_qs, int(SignInMode::Database));
    cbAuth->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbAuth->setMinimumContentsLength(24);
    lAuthHint = new QLabel(this);
    lAuthHint->setObjectName(u"lAuthHint"_qs);
    lAuthHint->setWordWrap(true);
    // Room for the longer of the two texts at the dialog's width: a wrapped label's height is
    // not part of the layout's minimum, which would otherwise squeeze the rows above it.
    lAuthHint->setMinimumHeight(fontMetrics().height() * 5);
    auto showAuthHint = [this] {
        lAuthHint->setText(
            SignInMode(cbAuth->currentData().toInt()) == SignInMode::Database
                ? u"Рекомендуется: сервер сам проверяет пароль каждого логина, пароль на рабочем "
                  "месте не хранится."_qs
                : u"Пароль общей учётной записи хранится на каждом рабочем месте. Имеющий его "
                  "может сменить этот пароль и настройки учётной записи (PostgreSQL это "
                  "разрешает), видеть и прерывать сеансы других рабочих мест. Используйте только "
                  "через пул соединений (pgbouncer) с учётной записью сервера, которой нет на "
                  "рабочих местах."_qs);
    };
    connect(cbAuth, &QComboBox::currentIndexChanged, this, showAuthHint);

    eUser = new QLineEdit(this);
    eUser->setObjectName(u"eUser"_qs);
    ePassword = new QLineEdit(this);
    ePassword->setObjectName(u"ePassword"_qs);
    ePassword->setEchoMode(QLineEdit::Password);
    ePassword->setPlaceholderText(u"пусто: из ~/.pgpass"_qs);

    lResult = new QLabel(this);
    lResult->setObjectName(u"lResult"_qs);
    lResult->setWordWrap(true);
    lResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lResult->setMinimumHeight(fontMetrics().height() * 3);

    bTest = new QPushButton(u"Проверить соединение"_qs, this);
    bTest->setObjectName(u"bTest"_qs);
    // Push buttons in a dialog are auto-default, so one with the focus would take Enter for
    // itself. Switching that off here and on the cancel button leaves Enter with the save button.
    bTest->setAutoDefault(false);
    bbOk = new QPushButton(u"Сохранить"_qs, this);
    bbOk->setObjectName(u"bbOk"_qs);
    bbOk->setDefault(true);
    bbCancel = new QPushButton(u"Отмена"_qs, this);
    bbCancel->setObjectName(u"bbCancel"_qs);
    bbCancel->setAutoDefault(false);

    auto* serverForm = new QFormLayout;
    serverForm->addRow(u"Сервер:"_qs, eServer);
    serverForm->addRow(u"Порт:"_qs, sePort);
    serverForm->addRow(u"База данных:"_qs, eDatabase);
    serverForm->addRow(u"Драйвер ODBC:"_qs, cbDriver);
    serverForm->addRow(u"Шифрование (sslmode):"_qs, cbSslMode);
    serverForm->setContentsMargins(24, 0, 0, 0);

    auto* where = new QGroupBox(u"База данных"_qs, this);
    auto* whereLayout = new QVBoxLayout(where);
    // Adding the radio buttons to this layout makes the group box their parent. As siblings there
    // they exclude each other, which is why listening to rbDataSource alone is enough to follow
    // both.
    whereLayout->addWidget(rbDataSource);
    auto* dsnRow = new QHBoxLayout;
    dsnRow->setContentsMargins(24, 0, 0, 0);
    dsnRow->addWidget(cbDataSource, 1);
    whereLayout->addLayout(dsnRow);
    whereLayout->addWidget(rbServer);
    whereLayout->addLayout(serverForm);

    auto* account = new QGroupBox(u"Учётная запись базы данных"_qs, this);
    auto* accountForm = new QFormLayout(account);
    accountForm->addRow(u"Способ входа:"_qs, cbAuth);
    accountForm->addRow(lAuthHint);
    accountForm->addRow(u"Пользователь:"_qs, eUser);
    accountForm->addRow(u"Пароль:"_qs, ePassword);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bTest);
    buttons->addStretch(1);
    buttons->addWidget(bbOk);
    buttons->addWidget(bbCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(where);
    layout->addWidget(account);
    layout->addWidget(lResult);
    layout->addLayout(buttons);

    connect(rbDataSource, &QRadioButton::toggled, this, [this] { modeChanged(); });
    connect(cbAuth, &QComboBox::currentIndexChanged, this, [this] {
        // A user nobody chose (none, or the built-in default) gives way to the shared account.
        const QString user = eUser->text().trimmed();
        // Runs after the mode has changed, so signInPerUser() already tells the new one. Switching
        // to an account per user leaves the field as it is.
        if (!signInPerUser() && (user.isEmpty() || user == ConnectionSettings().user))
            eUser->setText(kSharedAccount);
    });
    connect(bTest, &QPushButton::clicked, this, [this] { bTestClick(); });
    connect(bbOk, &QPushButton::clicked, this, [this] { bbOkClick(); });
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The handlers are connected by now, but they fire only on a change. Shared mode is already
    // current in cbAuth, and rbDataSource starts unchecked, so filling in a shared account or a
    // server may raise no signal. The two calls after fill() bring the hint and the enabled fields
    // in line in those cases.
    fill(current);
    showAuthHint();
    modeChanged();
    setMinimumWidth(520);
}

void TfConnection::fill(const ConnectionSettings& current) {
    cbAuth->setCurrentIndex(cbAuth->findData(int(current.auth)));
    // In shared mode every desk connects as the program's shared account; a user nobody
    // chose (none, or the built-in default, a superuser's name) is not proposed for it.
    const bool chosen = !current.user.isEmpty() && current.user != ConnectionSettings().user;
    eUser->setText(chosen || current.auth != SignInMode::Shared ? current.user : kSharedAccount);
    ePassword->setText(current.password);
    const QString source = current.dataSource.trimmed();
    // An '=' marks a connection string, as in "SERVER=db1;PORT=5432", while a bare word is a data
    // source name. With nothing configured, the server fields are offered if the driver manager
    // lists no data sources.
    const bool asServer = source.contains(u'=') || (source.isEmpty() && cbDataSource->count() == 0);
    if (!asServer) {
        rbDataSource->setChecked(true);
        if (!source.isEmpty())
            cbDataSource->setCurrentText(source);
        return;
    }
    rbServer->setChecked(true);
    if (source.isEmpty())
        return;
    const auto pairs = connectionPairs(source);
    eServer->setText(pairValue(pairs, {u"SERVER"_qs, u"SERVERNAME"_qs}));
    // A port that is absent or not a number leaves the 5432 set by the constructor. Database and
    // driver likewise keep their proposed values when the string has none.
    bool portOk = false;
    const int port = pairValue(pairs, {u"PORT"_qs}).toInt(&portOk);
    if (portOk)
        sePort->setValue(port);
    const QString database = pairValue(pairs, {u"DATABASE"_qs});
    if (!database.isEmpty())
        eDatabase->setText(database);
    const QString driver = pairValue(pairs, {u"DRIVER"_qs});
    if (!driver.isEmpty())
        cbDriver->setCurrentText(driver);
    // The combo's data is in lower case, so the value is lowered before the search. An unknown
    // mode shows as the driver's own setting, and saving then writes no sslmode.
    const int ssl = cbSslMode->findData(pairValue(pairs, {u"SSLMODE"_qs}).toLower());
    cbSslMode->setCurrentIndex(ssl < 0 ? 0 : ssl);
}

// Fields of the way not chosen are disabled, not cleared, so switching back and forth loses
// nothing. settings() and problem() skip them by looking at the same radio button.
void TfConnection::modeChanged() {
    const bool dsn = rbDataSource->isChecked();
    cbDataSource->setEnabled(dsn);
    for (QWidget* w :
         std::initializer_list<QWidget*>{eServer, sePort, eDatabase, cbDriver, cbSslMode})
        w->setEnabled(!dsn);
}

ConnectionSettings TfConnection::settings() const {
    ConnectionSettings s;
    s.auth = SignInMode(cbAuth->currentData().toInt());
    s.user = eUser->text().trimmed();
    // Not trimmed, unlike the other text fields: spaces at either end may belong to the password.
    s.password = ePassword->text();
    if (rbDataSource->isChecked()) {
        s.dataSource = cbDataSource->currentText().trimmed();
        return s;
    }
    // The four-argument arg() substitutes in a single pass, so a "%2" inside a value stays as
    // typed; chained calls would replace it. A result looks like "DRIVER={PostgreSQL
    // Unicode};SERVER=db1;PORT=5432;DATABASE=korvel", with ";sslmode=require" after it if a mode
    // is chosen. fill() reads this form back, the braces around the driver included.
    s.dataSource = u"DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=%4"_qs.arg(
        cbDriver->currentText().trimmed(), eServer->text().trimmed(),
        QString::number(sePort->value()), eDatabase->text().trimmed());
    const QString ssl = cbSslMode->currentData().toString();
    if (!ssl.isEmpty())
        s.dataSource += u";sslmode="_qs + ssl;
    return s;
}

QString TfConnection::problem() const {
    // Each value goes into the ODBC connection string as it stands: characters that
    // would end it or start another key are refused, not passed on.
    if (rbDataSource->isChecked()) {
        const QString dsn = cbDataSource->currentText().trimmed();
        if (dsn.isEmpty())
            return u"Выберите источник данных ODBC."_qs;
        // Refusing '=' also keeps a saved name recognisable, since fill() takes text with '=' for
        // a connection string.
        if (holdsAnyOf(dsn, u"[]{}(),;?*=!@\\"))
            return u"Имя источника данных не может содержать символы [ ] { } ( ) , ; ? * = ! @ \\."_qs;
    } else {
        // The port is not among these because the spin box already holds it to 1 through 65535.
        // The first faulty field in this order is the one reported.
        const struct {
            QString value;
            QString name;
        } fields[] = {{eServer->text().trimmed(), u"сервер"_qs},
                      {eDatabase->text().trimmed(), u"базу данных"_qs},
                      {cbDriver->currentText().trimmed(), u"драйвер ODBC"_qs}};
        for (const auto& f : fields) {
            if (f.value.isEmpty())
                return u"Укажите %1."_qs.arg(f.name);
            if (holdsAnyOf(f.value, u";{}="))
                return u"Поле «%1» не может содержать символы ; { } =."_qs.arg(f.name);
        }
    }
    // With an account per user the login dialog gives the account; the one here serves
    // the check and the command-line import.
    const QString user = eUser->text().trimmed();
    if (user.isEmpty() && !signInPerUser())
        return u"Укажите пользователя базы данных."_qs;
    // The password is tested against a shorter set than the user: it may contain '='. An empty
    // password passes and is left to ~/.pgpass.
    if (holdsAnyOf(user, u";{}=") || holdsAnyOf(ePassword->text(), u";{}"))
        return u"Имя пользователя и пароль не могут содержать символы ; { } (пароль с ними "
               u"оставьте пустым и задайте в ~/.pgpass)."_qs;
    return {};
}

SettingsChanges TfConnection::changes() const {
    const ConnectionSettings s = settings();
    // An empty user or password is handed over as an invalid QVariant, which saveSettings() can
    // tell apart from an empty string. The data source and the sign-in mode are written with a
    // value each time.
    return {{u"connection/dsn"_qs, s.dataSource},
            {u"connection/auth"_qs, s.auth == SignInMode::Database ? u"database"_qs : u"shared"_qs},
            {u"connection/user"_qs, s.user.isEmpty() ? QVariant() : QVariant(s.user)},
            {u"connection/password"_qs, s.password.isEmpty() ? QVariant() : QVariant(s.password)}};
}

bool TfConnection::signInPerUser() const {
    return SignInMode(cbAuth->currentData().toInt()) == SignInMode::Database;
}

void TfConnection::showResult(bool ok, const QString& text) {
    lResult->setStyleSheet(ok ? u"color: #1b6e1b;"_qs : u"color: #b00020;"_qs);
    lResult->setText(text);
}

void TfConnection::bTestClick() {
    const QString wrong = problem();
    if (!wrong.isEmpty()) {
        showResult(false, wrong);
        return;
    }
    // problem() accepts an empty user when each user has an account, since saving works without
    // one, but a trial connection needs a name.
    if (eUser->text().trimmed().isEmpty()) {
        showResult(false, u"Для проверки укажите пользователя базы данных."_qs);
        return;
    }
    showResult(true, u"Проверка соединения…"_qs);
    bTest->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The check runs in this same thread and returns its result directly, so no paint event would
    // be handled before it ends. Painting at once makes the progress text visible during the wait.
    lResult->repaint();
    const ConnectionCheck check = checkConnection(settings());
    QApplication::restoreOverrideCursor();
    bTest->setEnabled(true);
    showResult(check.ok, check.text);
}

void TfConnection::bbOkClick() {
    const QString wrong = problem();
    if (!wrong.isEmpty()) {
        showResult(false, wrong);
        Dialogs::refuse(this, wrong);
        return;
    }
    // Starts out as a failure with its own text. Without a user no connection is tried, and this
    // text then leads into the question below, so unchecked settings are saved only after the user
    // agrees.
    ConnectionCheck check{false,
                          u"Соединение не проверено: не указан пользователь базы данных."_qs};
    if (!eUser->text().trimmed().isEmpty()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        check = checkConnection(settings());
        QApplication::restoreOverrideCursor();
    }
    showResult(check.ok, check.text);
    if (!check.ok && !Dialogs::ask(this, check.text + u"\n\nСохранить параметры всё равно?"_qs))
        return;
    // A failed write keeps the dialog open with the fields as they are, so the user can try again.
    // accept() comes last because askAndSave() takes an accepted dialog to mean that the file has
    // been written.
    try {
        saveSettings(settingsPath_, changes());
    } catch (const Error& e) {
        Dialogs::refuse(this, e.text());
        return;
    }
    accept();
}

}  // namespace korvel
