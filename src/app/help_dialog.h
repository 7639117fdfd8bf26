#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QListWidget;
class QTextBrowser;

namespace korvel {

// «Справка» (F1): the user guide, one chapter a role, opened at the chapter of the signed-in
// level. The chapters are built into the program, so the guide is there wherever it runs.
class HelpDialog : public QDialog {
    Q_OBJECT
  public:
    struct Chapter {
        QString title;
        QString resource;  // the chapter's Markdown file among the program's resources
    };
    static const QList<Chapter>& chapters();
    // The chapter a level starts at: its role's.
    static int chapterOfLevel(int level);

    explicit HelpDialog(int level, QWidget* parent = nullptr);

    void showChapter(int chapter);
    // Where the guide's screenshots are looked for: beside the program (a build tree), then
    // in the installed documentation.
    static QStringList guideFolders();

    QListWidget* lbHelpChapters;
    QTextBrowser* mHelp;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Screenshots as wide as a screen are shown as wide as the text, their shape kept.
    void fitImages();
};

}  // namespace korvel
