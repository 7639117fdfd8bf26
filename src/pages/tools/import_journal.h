#pragma once

#include <QGroupBox>

class QHBoxLayout;
class QSplitter;
class QTableWidget;

namespace korvel {

// «Журнал загрузок» of the import page: the recent runs, and the files the chosen one
// stored or refused, with why.
class ImportJournal : public QGroupBox {
    Q_OBJECT
  public:
    explicit ImportJournal(QWidget* parent = nullptr);

    // Reads the runs again through the data module (which the main window may not have yet
    // when the page is built), staying on the run that was chosen (or the newest).
    void reload();
    // The page's «Обновить», at the journal's top right.
    void setRefreshButton(QWidget* button);

    QTableWidget* sgRuns;
    QTableWidget* sgRunFiles;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void showFilesOfCurrentRun();
    // The files beside the runs while every column of the runs fits there, else below them.
    void arrange();

    QHBoxLayout* header_;
    QSplitter* tables_;
};

}  // namespace korvel
