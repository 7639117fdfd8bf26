#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace korvel {

class Tdm;

// fLogin: login name and password; a successful attempt sets curOrg.
class TfLogin : public QDialog {
    Q_OBJECT
  public:
    explicit TfLogin(Tdm& dm, QWidget* parent = nullptr);

    QLabel* lFioMed;
    QLineEdit* eLogin;
    QLabel* lDescPw;
    QLineEdit* ePassw;
    QPushButton* bbOk;
    QPushButton* bbCancel;
    QStatusBar* stbrVer;
    QLabel* stpnVer;

    // Offsets (top, left) of one pass of the shake.
    static constexpr int kShakePasses = 4;
    static constexpr int kShakePauseMs = 25;

    // «Параметры…» at the foot of the dialog, running edit (the connection dialog).
    void offerSettings(std::function<void(QWidget* parent)> edit);
    QPushButton* bbSettings = nullptr;

  signals:
    void shaken();  // after a shake, for whoever watches

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormShow();
    void cbOrgChange();
    void eLoginEnter();
    void ePasswEnter();
    void bbOkClick();
    void shake();

    Tdm& dm_;
    QString appVersion_;
    bool shown_ = false;
};

}  // namespace korvel
