#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace korvel {

// «Причины невыполнения»: the dictionary of reasons a prescribed group was not carried
// out, kept by full access: add, rename, delete (a reason some result names stays).
class ResultReasonsDialog : public QDialog {
    Q_OBJECT
  public:
    explicit ResultReasonsDialog(QWidget* parent = nullptr);

    void bAddClick();
    void bRenameClick();
    void bDeleteClick();

    QListWidget* lwReasons;
    QLineEdit* eReason;
    QPushButton* bAdd;
    QPushButton* bRename;
    QPushButton* bDelete;

  private:
    void reload(int selectId = 0);
    int chosenId() const;
};

}  // namespace korvel
