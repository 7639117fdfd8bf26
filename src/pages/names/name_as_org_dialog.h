#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace korvel {

// «В справочник организаций»: a harvested sender name that names an organisation the
// dictionary lacks becomes one in the same step as it is matched to it, so that it is
// proposed as the responsible organisation. The dictionary keeps all four texts of an
// organisation, as «Список исполнителей» does; the full name starts as the harvested one.
class NameAsOrgDialog : public QDialog {
    Q_OBJECT
  public:
    explicit NameAsOrgDialog(const QString& harvestedName, QWidget* parent = nullptr);

    QString fullName() const;
    QString shortName() const;
    QString inn() const;
    QString ogrn() const;

    QLabel* lSentName;
    QLineEdit* eOrgFName;
    QLineEdit* eOrgShName;
    QLineEdit* eOrgInn;
    QLineEdit* eOrgOgrn;
    QPushButton* bOrgAdd;
    QPushButton* bOrgCancel;

  private:
    void fieldsChanged();
};

}  // namespace korvel
