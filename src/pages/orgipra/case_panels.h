#pragma once

#include <QObject>
#include <QSize>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QRect;
class QWidget;

namespace korvel {

struct TPRG;

// The three panels of the execution page that describe the clicked case: its IPRA data
// (pOrgIpraInfo), its owner (pOrgPers) and its representative (pOrgRepr). All start hidden.
class CasePanels : public QObject {
    Q_OBJECT
  public:
    explicit CasePanels(QWidget* page);

    // Fills and shows the panels for a loaded case (dbgOrgIpraCellClick, steps 2 to 6). The
    // reviewer sees the responsible organisation of the row instead of the sender.
    void showCase(const TPRG& c, bool reviewer, const QString& responsible);

    QFrame* pOrgIpraInfo;
    QLabel* lDescIpraNum;
    QLabel* lDescDtIpra;
    QLabel* lDescNumProt;
    QLabel* lDescDtProt;
    QLabel* lOrgSendMoDesc;  // "Направившая организация", for the reviewer the responsible one
    QLabel* lOrgSendMO;

    QFrame* pOrgPers;
    QLabel* lOrgPersFio;
    QLabel* lOrgPersBDate;
    QLabel* lOrgPersSnils;
    QPlainTextEdit* mOrgPersDoc;
    QPlainTextEdit* mOrgPersAddr;

    QFrame* pOrgRepr;
    QLabel* lOrgReprFio;
    QPlainTextEdit* mOrgReprDoc;

  protected:
    // The detail memos switch the keyboard to Russian when entered (mReprDocEnter).
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace korvel
