#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace korvel {

// Every modal message box and the folder chooser of the program go through
// here, so that a test can answer them in advance (see DialogScript).
class Dialogs {
  public:
    // Error icon and one OK button.
    static void refuse(QWidget* parent, const QString& text);
    enum class Icon { Question, Information };
    // Yes and No, with the question icon unless told; true only for Yes.
    static bool ask(QWidget* parent, const QString& text, Icon icon = Icon::Question);
    // A plain message box with OK.
    static void inform(QWidget* parent, const QString& text);
    // The folder chooser; empty when the user cancels.
    static QString chooseFolder(QWidget* parent, const QString& title);
};

// While a script exists no dialog is shown: each one is recorded and takes
// the next prepared answer. A question or folder chooser without an answer
// is an error of the test and reads as No / cancelled.
class DialogScript {
  public:
    enum class Kind { Refusal, Question, Information, Folder };
    struct Shown {
        Kind kind;
        QString text;
    };

    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    void answerYes() { answers_.append(u"yes"_qs); }
    void answerNo() { answers_.append(u"no"_qs); }
    void chooseFolder(const QString& path) { answers_.append(u"folder:"_qs + path); }
    void cancelFolder() { answers_.append(u"folder:"_qs); }

    const QList<Shown>& shown() const { return shown_; }
    QStringList texts() const;
    QStringList texts(Kind kind) const;
    int unanswered() const { return unanswered_; }
    int pendingAnswers() const { return int(answers_.size()); }
    void clear() { shown_.clear(); }

    static DialogScript* active();
    QString take(Kind kind, const QString& text);

  private:
    QStringList answers_;
    QList<Shown> shown_;
    int unanswered_ = 0;
};

}  // namespace korvel
