/*
 * Signs a user in through a modal dialog. The first show opens the shared connection when that
 * mode is set and reads the program version, without which the dialog ends itself. OK then passes
 * both fields and that version to attemptLogin, and the outcome decides what follows: a shake, a
 * refusal text with the dialog still open, or acceptance. On acceptance the organisation moves
 * into the global curOrg before the dialog closes, so whoever ran exec() finds it there.
 */
#include "app/login_dialog.h"

#include "app/login_check.h"
#include "data/dm.h"
#include "pages/font_scheme.h"
#include "pages/ui_state.h"
#include "platform/action.h"
#include "platform/dialogs.h"
#include "platform/keyboard_layout.h"
#include "platform/version.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace korvel {

namespace {

// Every letter typed turns to upper case, the cursor staying where it was.
void keepUpperCase(QLineEdit* edit) {
    // textEdited comes from the user's typing and not from setText, so the replacement below does
    // not call this handler again. It does raise textChanged, which keeps the OK button's state
    // current.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int cursor = edit->cursorPosition();
            // setText leaves the cursor at the end of the text, so its position is taken before
            // and put back after; otherwise a letter typed in the middle would throw the cursor to
            // the end.
            edit->setText(upper);
            edit->setCursorPosition(cursor);
        }
    });
}

QLabel* tealLabel(const QString& text, const QString& name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setStyleSheet(u"color: teal;"_qs);
    return l;
}

}  // namespace

TfLogin::TfLogin(Tdm& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(u"fLogin"_qs);
    setWindowTitle(u"Авторизация"_qs);
    // The program's one font scheme (set at start-up; here for a dialog made without it).
    ApplyFontScheme();

    lFioMed = tealLabel(u"Введите логин"_qs, u"lFioMed"_qs, this);
    eLogin = new QLineEdit(this);
    eLogin->setObjectName(u"eLogin"_qs);
    lDescPw = tealLabel(u"Введите пароль"_qs, u"lDescPw"_qs, this);
    ePassw = new QLineEdit(this);
    ePassw->setObjectName(u"ePassw"_qs);
    ePassw->setEchoMode(QLineEdit::Password);
    ePassw->setStyleSheet(u"lineedit-password-character: 42;"_qs);  // "*"
    for (QLineEdit* e : {eLogin, ePassw}) {
        e->setAlignment(Qt::AlignCenter);
        keepUpperCase(e);
        // The fields have no focus signal of their own, so eventFilter watches them to switch the
        // keyboard layout.
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, [this] { cbOrgChange(); });
    }
    bbOk = new QPushButton(u"OK"_qs, this);
    bbOk->setObjectName(u"bbOk"_qs);
    // Enter in either field presses OK. Cancel gives up autoDefault below so that it does not
    // become the default button when it takes the focus.
    bbOk->setDefault(true);
    bbOk->setEnabled(false);
    bbCancel = new QPushButton(u"Отмена"_qs, this);
    bbCancel->setObjectName(u"bbCancel"_qs);
    bbCancel->setAutoDefault(false);
    // An exception from attemptLogin ends in the action wrapper; the dialog then stays open with
    // curOrg untouched.
    connect(bbOk, &QPushButton::clicked, this, action(this, [this] { bbOkClick(); }));
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    stbrVer = new QStatusBar(this);
    stbrVer->setObjectName(u"stbrVer"_qs);
    stbrVer->setSizeGripEnabled(false);
    stpnVer = new QLabel(stbrVer);
    stpnVer->setObjectName(u"stpnVer"_qs);
    stbrVer->addWidget(stpnVer, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bbOk);
    buttons->addWidget(bbCancel);
    auto* form = new QVBoxLayout;
    form->setContentsMargins(24, 16, 24, 8);
    form->addWidget(lFioMed, 0, Qt::AlignHCenter);
    form->addWidget(eLogin);
    form->addWidget(lDescPw, 0, Qt::AlignHCenter);
    form->addWidget(ePassw);
    form->addSpacing(8);
    form->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(form);
    layout->addWidget(stbrVer);
    setTabOrder(eLogin, ePassw);
    setTabOrder(ePassw, bbOk);
    setTabOrder(bbOk, bbCancel);
    eLogin->setFocus();
    MarkCaptions(this);

    // The size is fixed before the move because rect() must already have its final height for the
    // centring to come out right.
    setFixedSize(360, sizeHint().height());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// May be called more than once: the button is built on the first call, and each later call only
// replaces what it runs.
void TfLogin::offerSettings(std::function<void(QWidget* parent)> edit) {
    if (!bbSettings) {
        bbSettings = new QPushButton(u"Параметры…"_qs, stbrVer);
        bbSettings->setObjectName(u"bbSettings"_qs);
        bbSettings->setAutoDefault(false);
        bbSettings->setFlat(true);
        bbSettings->setFont(QFont());
        bbSettings->setToolTip(u"Параметры подключения к базе данных"_qs);
        stbrVer->addPermanentWidget(bbSettings);
    }
    // Drops the earlier connection; without this a second call would make one click run both the
    // old and the new edit.
    bbSettings->disconnect();
    connect(bbSettings, &QPushButton::clicked, this,
            [this, edit = std::move(edit)] { edit(this); });
}

// A dialog gets a show event each time it reappears, so shown_ limits FormShow to the first.
void TfLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    FormShow();
}

void TfLogin::FormShow() {
    bool ok = true;
    try {
        // In database sign-in mode the connection opens as the login typed here.
        if (dm_.conPg.settings().auth == SignInMode::Shared)
            dm_.conPg.ensureOpen();
        appVersion_ = programVersion();
        stpnVer->setText(appVersion_);
        ok = !appVersion_.isEmpty();
    } catch (const Error&) {
        ok = false;
    }
    if (!ok) {
        Dialogs::refuse(this, u"не удалось соединиться с базой данных"_qs);
        // Ending the dialog from inside its own show lets exec() start first.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    cbOrgChange();
    eLoginEnter();
}

void TfLogin::cbOrgChange() {
    bbOk->setEnabled(!eLogin->text().isEmpty() && !ePassw->text().isEmpty());
}

void TfLogin::eLoginEnter() {
    activateKeyboardLayout(kRussianLayout);
}

void TfLogin::ePasswEnter() {
    activateKeyboardLayout(kUsEnglishLayout);
}

// Only observes: the event goes on to the base class in every case, so the fields still handle
// their own focus.
bool TfLogin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == eLogin)
            eLoginEnter();
        else if (watched == ePassw)
            ePasswEnter();
    }
    return QDialog::eventFilter(watched, event);
}

// Every outcome but Accepted returns with the dialog open and both fields as typed, so the user
// can correct them and try again.
void TfLogin::bbOkClick() {
    if (!bbOk->isEnabled())
        return;
    LoginOutcome outcome = attemptLogin(dm_, eLogin->text(), ePassw->text(), appVersion_);
    switch (outcome.kind) {
        case LoginOutcome::Kind::NoMatch:
            // A wrong name or password gets no text, only the shake; refusalText is empty for this
            // kind.
            shake();
            return;
        case LoginOutcome::Kind::NotAuthorised:
        case LoginOutcome::Kind::VersionMismatch:
        case LoginOutcome::Kind::NotHashed:
        case LoginOutcome::Kind::OldHash:
        case LoginOutcome::Kind::LevelNotInUse:
        case LoginOutcome::Kind::Locked:
        case LoginOutcome::Kind::RolePasswordChanged:
            Dialogs::refuse(this, refusalText(outcome, eLogin->text()));
            return;
        case LoginOutcome::Kind::Accepted:
            break;
    }
    // Ownership passes from the outcome to curOrg; Accepted is the one kind for which attemptLogin
    // fills org.
    curOrg.reset(outcome.org.release());
    UiState::setUser(eLogin->text().trimmed());
    accept();
}

void TfLogin::shake() {
    // Each entry is relative to the position before it. Added up, one pass visits (-5,-5), (5,5),
    // (0,0), (5,-5), (-5,5) and (0,0) from the start, so a changed entry must keep both sums at
    // zero or the dialog drifts.
    static constexpr QPoint kMoves[] = {{-5, -5}, {10, 10}, {-5, -5}, {5, -5}, {-10, 10}, {5, -5}};
    // (left, top) pairs of the (top, left) offsets above; each pass ends where it began.
    for (int pass = 0; pass < kShakePasses; ++pass) {
        for (int i = 0; i < 6; ++i) {
            move(pos() + kMoves[i]);
            // Lets the move be painted before the pause. Keys and clicks wait until the shake is
            // over, so OK cannot start another attempt in the middle of it.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            // No pause follows the last move: five pauses of 25 ms make 125 ms a pass, about half
            // a second for the four passes.
            if (i < 5)
                QThread::msleep(kShakePauseMs);
        }
    }
    emit shaken();
}

}  // namespace korvel
