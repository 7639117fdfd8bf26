#include "platform/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace korvel {

namespace {
DialogScript* g_script = nullptr;
}

DialogScript::DialogScript() {
    g_script = this;
}
DialogScript::~DialogScript() {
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

QString DialogScript::take(Kind kind, const QString& text) {
    shown_.append({kind, text});
    if (kind == Kind::Refusal || kind == Kind::Information)
        return {};
    const QString wanted = kind == Kind::Folder ? u"folder:"_qs : QString();
    for (qsizetype i = 0; i < answers_.size(); ++i) {
        const bool isFolder = answers_[i].startsWith(u"folder:"_qs);
        if (isFolder == (kind == Kind::Folder)) {
            const QString a = answers_.takeAt(i);
            return isFolder ? a.mid(wanted.size()) : a;
        }
    }
    ++unanswered_;
    return {};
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
    const auto buttons = QMessageBox::Yes | QMessageBox::No;
    const auto answer =
        icon == Icon::Information
            ? QMessageBox::information(parent, QString(), text, buttons, QMessageBox::No)
            : QMessageBox::question(parent, QString(), text, buttons, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

void Dialogs::inform(QWidget* parent, const QString& text) {
    if (auto* s = DialogScript::active()) {
        s->take(DialogScript::Kind::Information, text);
        return;
    }
    QMessageBox::information(parent, QString(), text, QMessageBox::Ok);
}

QString Dialogs::chooseFolder(QWidget* parent, const QString& title) {
    if (auto* s = DialogScript::active())
        return s->take(DialogScript::Kind::Folder, title);
    return QFileDialog::getExistingDirectory(parent, title, QString(), QFileDialog::ShowDirsOnly);
}

}  // namespace korvel
