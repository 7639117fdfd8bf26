#pragma once

#include "lists/person_ipras.h"

#include <QFrame>
#include <QList>

class QLabel;
class QListWidget;

namespace korvel {

// The person's other IPRAs in a detail panel: number, date and state of
// each, newest first; a click on one asks the page to move to it. Hidden
// while the person has no other.
class OtherIprasView : public QFrame {
    Q_OBJECT
  public:
    explicit OtherIprasView(QWidget* parent = nullptr);

    void setIpras(const QList<PersonIpra>& ipras);
    static QString itemText(const PersonIpra& p);

    QLabel* lOtherIpras;
    QListWidget* lbOtherIpras;

  signals:
    void chosen(int prgid);
};

}  // namespace korvel
