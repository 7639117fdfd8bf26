/*
 * Shows the program's modal boxes and choosers through Qt, or, while a DialogScript exists,
 * answers them from its queue without opening a window. Each Dialogs function asks
 * DialogScript::active() first and builds a Qt dialog only when that is null. The script is
 * reached through one file-wide pointer, set by its constructor, so it must be created before the
 * action that opens the dialogs and outlive it. Callers see the same kind of result either way,
 * with an empty string, false or no value standing for a cancelled dialog.
 */
#include "platform/dialogs.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace korvel {

namespace {
// Not owned: it points at a script that its creator keeps alive, and null means real dialogs.
DialogScript* g_script = nullptr;
}

DialogScript::DialogScript() {
    g_script = this;
}
DialogScript::~DialogScript() {
    // A script created later has taken the pointer over, so an older one that ends after that must
    // leave it alone.
    if (g_script == this)
        g_script = nullptr;
}

DialogScript* DialogScript::active() {
    return g_script;
}

QStringList DialogScript::texts() const {
    QStringList out;
    for (const Shown& s : shown_)
        out << s.text;
    return out;
}

QStringList DialogScript::texts(Kind kind) const {
    QStringList out;
    for (const Shown& s : shown_)
        if (s.kind == kind)
            out << s.text;
    return out;
}

namespace {

// Which prepared answers suit which dialog.
enum class AnswerKind { YesNo, Folder, Tick, File, Text };

// Answers are kept as plain strings, told apart by prefix or exact word. Whatever matches none of
// them, such as "yes" and "no", counts as an answer to a question.
AnswerKind answerKind(const QString& answer) {
    if (answer.startsWith(u"text:"_qs) || answer == u"text-cancel"_qs)
        return AnswerKind::Text;
    if (answer.startsWith(u"folder:"_qs))
        return AnswerKind::Folder;
    if (answer.startsWith(u"file:"_qs))
        return AnswerKind::File;
    if (answer == u"tick"_qs)
        return AnswerKind::Tick;
    return AnswerKind::YesNo;
}

// The question box: Yes and No in the words Qt's translation gives them,
// the default one focused.
bool askWithDefault(QWidget* parent, const QString& text, QMessageBox::Icon icon,
                    QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, QString(), text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(defaultButton);
    // Escape and closing the box count as No, even where Yes is the default button.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace

// Records the dialog, then takes the first queued answer of the matching kind and leaves the
// others in place. With "tick", "folder:/a", "yes" queued, a question takes "yes" and a later
// folder chooser still gets "/a". Order therefore matters only among answers of one kind.
QString DialogScript::take(Kind kind, const QString& text) {
    shown_.append({kind, text});
    // Plain messages need no answer, so they neither use one up nor count as unanswered.
    if (kind == Kind::Refusal || kind == Kind::Information || kind == Kind::Warning)
        return {};
    const AnswerKind wanted = kind == Kind::Folder      ? AnswerKind::Folder
                              : kind == Kind::SaveFile  ? AnswerKind::File
                              : kind == Kind::TextInput ? AnswerKind::Text
                                                        : AnswerKind::YesNo;
    for (qsizetype i = 0; i < answers_.size(); ++i) {
        if (answerKind(answers_[i]) == wanted) {
            const QString a = answers_.takeAt(i);
            if (wanted == AnswerKind::File)
                return a.mid(5);
            // The prefix stays on, so that askText can tell an empty typed text from a cancelled
            // input; "file:" and "folder:" are cut off here, and nothing after them means
            // cancelled.
            if (wanted == AnswerKind::Text)
                return a;
            return wanted == AnswerKind::Folder ? a.mid(7) : a;
        }
    }
    // The empty string returned here reads as No or cancelled to the callers; the counter is what
    // shows that an answer was lacking.
    ++unanswered_;
    return {};
}

// Without a queued tick the box counts as closed unticked, which is a normal outcome and leaves
// unanswered_ as it is.
bool DialogScript::takeCheckBox(const QString& text) {
    shown_.append({Kind::Information, text});
    for (qsizetype i = 0; i < answers_.size(); ++i) {
        if (answerKind(answers_[i]) == AnswerKind::Tick) {
            answers_.removeAt(i);
            return true;
        }
    }
    return false;
}

void Dialogs::refuse(QWidget* parent, const QString& text) {
    if (auto* s = DialogScript::active()) {
        s->take(DialogScript::Kind::Refusal, text);
        return;
    }
    QMessageBox::critical(parent, QString(), text, QMessageBox::Ok);
}

bool Dialogs::ask(QWidget* parent, const QString& text, Icon icon) {
    if (auto* s = DialogScript::active())
        return s->take(DialogScript::Kind::Question, text) == u"yes"_qs;
    return askWithDefault(
        parent, text, icon == Icon::Information ? QMessageBox::Information : QMessageBox::Question,
        QMessageBox::Yes);
}

bool Dialogs::askDestructive(QWidget* parent, const QString& text) {
    if (auto* s = DialogScript::active())
        return s->take(DialogScript::Kind::DestructiveQuestion, text) == u"yes"_qs;
    return askWithDefault(parent, text, QMessageBox::Question, QMessageBox::No);
}

std::optional<QString> Dialogs::askText(QWidget* parent, const QString& title,
                                        const QString& text) {
    if (auto* s = DialogScript::active()) {
        const QString a = s->take(DialogScript::Kind::TextInput, text);
        if (!a.startsWith(u"text:"_qs))
            return std::nullopt;  // cancelled, or not answered at all
        // Drops the five characters of "text:", so "text:ab" gives "ab" and a bare "text:" gives
        // an empty text, not a cancelled one.
        return a.mid(5);
    }
    bool ok = false;
    const QString typed = QInputDialog::getMultiLineText(parent, title, text, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return typed;
}

void Dialogs::inform(QWidget* parent, const QString& text) {
    if (auto* s = DialogScript::active()) {
        s->take(DialogScript::Kind::Information, text);
        return;
    }
    QMessageBox::information(parent, QString(), text, QMessageBox::Ok);
}

void Dialogs::informSaved(QWidget* parent, const QString& path) {
    const QString text = u"Файл сохранён: "_qs + QDir::toNativeSeparators(path);
    if (auto* s = DialogScript::active()) {
        s->take(DialogScript::Kind::Information, text);
        return;
    }
    QMessageBox box(QMessageBox::Information, QString(), text, QMessageBox::Ok, parent);
    QPushButton* folder = box.addButton(u"Открыть папку"_qs, QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    // The added button has no standard code for exec() to return, so the choice is read from
    // clickedButton().
    if (box.clickedButton() == folder)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void Dialogs::warn(QWidget* parent, const QString& text) {
    if (auto* s = DialogScript::active()) {
        s->take(DialogScript::Kind::Warning, text);
        return;
    }
    QMessageBox::warning(parent, QString(), text, QMessageBox::Ok);
}

bool Dialogs::informWithCheckBox(QWidget* parent, const QString& text,
                                 const QString& checkBoxText) {
    if (auto* s = DialogScript::active())
        return s->takeCheckBox(text);
    QMessageBox box(QMessageBox::Information, QString(), text, QMessageBox::Ok, parent);
    auto* check = new QCheckBox(checkBoxText, &box);
    check->setObjectName(u"chbNoMore"_qs);
    box.setCheckBox(check);
    box.exec();
    // The tick counts however the box was closed. The check box belongs to the box, so it is read
    // before the box goes out of scope.
    return check->isChecked();
}

QString Dialogs::chooseFolder(QWidget* parent, const QString& title, const QString& start) {
    if (auto* s = DialogScript::active()) {
        // take() records only the title, so the starting folder is noted separately.
        s->noteFolderStart(start);
        return s->take(DialogScript::Kind::Folder, title);
    }
    // Qt's own chooser, not the desktop's: it speaks the program's language
    // whatever the desktop's is.
    const QFileDialog::Options options =
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog;
    return QFileDialog::getExistingDirectory(parent, title, start, options);
}

QString Dialogs::chooseSaveFile(QWidget* parent, const QString& title, const QString& suggested,
                                const QString& filters) {
    if (auto* s = DialogScript::active())
        return s->take(DialogScript::Kind::SaveFile, title);
    return QFileDialog::getSaveFileName(parent, title, suggested, filters, nullptr,
                                        QFileDialog::DontUseNativeDialog);
}

}  // namespace korvel
