#pragma once

#include <QList>
#include <QString>
#include <optional>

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
    // Yes is the default button, so Enter confirms.
    static bool ask(QWidget* parent, const QString& text, Icon icon = Icon::Question);
    // A question whose Yes destroys something (a deletion): No is the
    // default button, so Enter declines.
    static bool askDestructive(QWidget* parent, const QString& text);
    // A plain message box with OK.
    static void inform(QWidget* parent, const QString& text);
    // «Файл сохранён: <path>» with OK and «Открыть папку», which shows the folder in the
    // system's file manager: a written file is never left unannounced.
    static void informSaved(QWidget* parent, const QString& path);
    // The warning icon and one OK button: the program goes on.
    static void warn(QWidget* parent, const QString& text);
    // A plain message box with OK and a check box under the text; true when
    // the user ticked it.
    static bool informWithCheckBox(QWidget* parent, const QString& text,
                                   const QString& checkBoxText);
    // A text the user types (several lines) under `text`, with OK and Cancel; none when
    // the user cancels. What was typed is returned as it is, blanks and all.
    static std::optional<QString> askText(QWidget* parent, const QString& title,
                                          const QString& text);
    // The folder chooser; empty when the user cancels.
    // `start` is the folder it opens at (none: the chooser's own choice).
    static QString chooseFolder(QWidget* parent, const QString& title, const QString& start = {});
    // The chooser of a file to write, starting at `suggested`, with file-type filters
    // ("Книга Excel (*.xlsx);;…"); empty when the user cancels.
    static QString chooseSaveFile(QWidget* parent, const QString& title, const QString& suggested,
                                  const QString& filters);
};

// While a script exists no dialog is shown: each one is recorded and takes
// the next prepared answer. A question or folder chooser without an answer
// is an error of the test and reads as No / cancelled.
class DialogScript {
  public:
    enum class Kind {
        Refusal,
        Question,
        DestructiveQuestion,
        Information,
        Folder,
        Warning,
        SaveFile,
        TextInput
    };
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
    void chooseSaveFile(const QString& path) { answers_.append(u"file:"_qs + path); }
    void cancelSaveFile() { answers_.append(u"file:"_qs); }
    // The next text input gets this text (or is cancelled).
    void typeText(const QString& text) { answers_.append(u"text:"_qs + text); }
    void cancelText() { answers_.append(u"text-cancel"_qs); }
    // The next message box with a check box is closed with it ticked
    // (without this answer it is closed unticked).
    void tickCheckBox() { answers_.append(u"tick"_qs); }

    const QList<Shown>& shown() const { return shown_; }
    QStringList texts() const;
    QStringList texts(Kind kind) const;
    int unanswered() const { return unanswered_; }
    // The folder each folder chooser opened at, in order.
    const QStringList& folderStarts() const { return folderStarts_; }
    void noteFolderStart(const QString& start) { folderStarts_.append(start); }
    int pendingAnswers() const { return int(answers_.size()); }
    void clear() { shown_.clear(); }

    static DialogScript* active();
    QString take(Kind kind, const QString& text);
    // A message box with a check box: recorded as Information; true when a
    // tick was prepared for it.
    bool takeCheckBox(const QString& text);

  private:
    QStringList answers_;
    QList<Shown> shown_;
    int unanswered_ = 0;
    QStringList folderStarts_;
};

}  // namespace korvel
