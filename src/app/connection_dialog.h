#pragma once

#include "data/connection_settings.h"
#include "data/settings_file.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace korvel {

// «Параметры подключения»: where the program finds its database. Either a data source of
// the ODBC driver manager's list, or server, port and database reached through the
// psqlODBC driver without a data source; then how users sign in and the account. «Проверить
// соединение» says what failed; «Сохранить» writes the settings file (owner only, replaced whole)
// and ends the dialog; «Отмена» writes nothing.
class TfConnection : public QDialog {
    Q_OBJECT
  public:
    TfConnection(const ConnectionSettings& current, const QString& settingsPath,
                 QWidget* parent = nullptr);

    QRadioButton* rbDataSource;
    QComboBox* cbDataSource;
    QRadioButton* rbServer;
    QLineEdit* eServer;
    QSpinBox* sePort;
    QLineEdit* eDatabase;
    QComboBox* cbDriver;
    QComboBox* cbSslMode;
    QComboBox* cbAuth;
    QLabel* lAuthHint;  // what the chosen way of signing in leaves open
    QLineEdit* eUser;
    QLineEdit* ePassword;
    QLabel* lResult;
    QPushButton* bTest;
    QPushButton* bbOk;
    QPushButton* bbCancel;

    // The settings as the fields now give them.
    ConnectionSettings settings() const;
    // What is wrong with the fields, in one sentence; empty when nothing.
    QString problem() const;
    // The keys «Сохранить» writes.
    SettingsChanges changes() const;

  private:
    void fill(const ConnectionSettings& current);
    void modeChanged();
    void bTestClick();
    void bbOkClick();
    bool signInPerUser() const;
    void showResult(bool ok, const QString& text);

    QString settingsPath_;
};

}  // namespace korvel
