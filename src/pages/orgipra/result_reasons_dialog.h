#pragma once

#include <QDialog>
#include <QList>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace korvel {

class ReasonDictionary;

// A dictionary of reasons kept by full access, with its title.
struct ReasonBook {
    QString title;
    const ReasonDictionary* dictionary;

    // «Причины невыполнения» of the prescribed groups; «Причины закрытия ИПРА».
    static ReasonBook resultReasons();
    static ReasonBook closeReasons();
};

// A reasons' dictionary (by default «Причины невыполнения», the reasons a prescribed group
// was not carried out), kept by full access: add, rename, delete (a reason in use stays).
class ResultReasonsDialog : public QDialog {
    Q_OBJECT
  public:
    explicit ResultReasonsDialog(QWidget* parent = nullptr,
                                 ReasonBook book = ReasonBook::resultReasons());

    void bAddClick();
    void bRenameClick();
    void bDeleteClick();

    QListWidget* lwReasons;
    QLineEdit* eReason;
    QPushButton* bAdd;
    QPushButton* bRename;
    QPushButton* bDelete;

  private:
    ReasonBook book_;
    void reload(int selectId = 0);
    int chosenId() const;
};

}  // namespace korvel
