// «Экспорт…» of a list grid: the grid's shown columns and every row of its query, as the
// file holds them, and what the user is told when the file cannot be written.
#include "data/dm.h"
#include "harness/test_database.h"
#include "pages/grid/db_grid.h"
#include "pages/grid/grid_export.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace korvel;
using korvel::test::TestDatabase;

// The slots share one grid over one open query, built once in initTestCase(). They read it without
// changing its rows, so their order does not matter.
class TestGridExport : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Tdm> dm_;
    std::unique_ptr<Query> q_;
    std::unique_ptr<DataSource> ds_;
    std::unique_ptr<QTabWidget> tabs_;
    // Owned by tabs_ once it is added as a tab, so it is not deleted separately.
    DbGrid* grid_ = nullptr;
    QTemporaryDir dir_;

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Empty);
        dm_ = std::make_unique<Tdm>(db_->settings());
        db_->exec(u"create table g(id int, name text, hidden text, dt date)"_qs);
        // The first name contains the CSV separator and so needs quoting. The second row has a
        // NULL text and a NULL date, to follow both through the report and the file.
        db_->exec(
            u"insert into g values (1, 'Первая; с точкой с запятой', 'x', '2026-03-01'), "
            "(2, NULL, 'y', NULL)"_qs);
        q_ = std::make_unique<Query>(dm_->conPg, u"adoqG"_qs, u"select * from g order by id"_qs);
        ds_ = std::make_unique<DataSource>(*q_);
        tabs_ = std::make_unique<QTabWidget>();
        grid_ = new DbGrid;
        // The caption ends in a blank on purpose: the titles of the file and the preview are
        // expected without it.
        tabs_->addTab(grid_, u"Распределение ИПРА "_qs);
        grid_->setDataSource(*ds_, {{u"id"_qs, u"№"_qs, 40},
                                    {u"name"_qs, u"Наименование"_qs, 200},
                                    hiddenColumn(u"hidden"_qs),
                                    {u"dt"_qs, u"Дата"_qs, 90}});
        q_->open();
    }
    // Released from user to used: the grid with its tabs, the source, the query, the connection
    // and last the database.
    void cleanupTestCase() {
        tabs_.reset();
        ds_.reset();
        q_.reset();
        dm_.reset();
        db_.reset();
    }

    void reportHoldsTheShownColumnsAndEveryRow() {
        const Report r = GridReport(*grid_, u"Список"_qs);
        // Four columns were set up; the hidden one is left out, so the date is at index 2.
        QCOMPARE(r.columns.size(), 3);
        QCOMPARE(r.columns.at(0).title, u"№"_qs);
        QCOMPARE(r.columns.at(0).kind, ColumnKind::Integer);
        QCOMPARE(r.columns.at(1).kind, ColumnKind::Text);
        QCOMPARE(r.columns.at(2).kind, ColumnKind::Date);
        QCOMPARE(r.rows.size(), size_t(2));
        QCOMPARE(r.rows[0].at(2).toDate(), QDate(2026, 3, 1));
        // NULL stays null in the report instead of becoming an empty text.
        QVERIFY(r.rows[1].at(1).isNull());
    }

    void exportWritesTheChosenFile() {
        DialogScript script;
        const QString file = dir_.filePath(u"list.csv"_qs);
        // The answer has to be queued before the export, which asks for the file while it runs.
        script.chooseSaveFile(file);
        QVERIFY(ExportGrid(*grid_));
        QCOMPARE(script.texts(DialogScript::Kind::SaveFile), QStringList{u"Экспорт"_qs});
        QCOMPARE(script.texts(DialogScript::Kind::Information),
                 QStringList{u"Файл сохранён: "_qs + QDir::toNativeSeparators(file)});
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Drops the three bytes of the UTF-8 byte order mark, which would otherwise stick to the
        // title.
        const QStringList lines = QString::fromUtf8(f.readAll().mid(3)).split(u"\r\n"_qs);
        QCOMPARE(lines.at(0), u"Распределение ИПРА"_qs);  // the page's caption is the title
        // The header is searched for, so the lines between title and table are not fixed here. The
        // NULL name and date give "2;;".
        QCOMPARE(lines.mid(lines.indexOf(u"№;Наименование;Дата"_qs), 3),
                 (QStringList{u"№;Наименование;Дата"_qs,
                              u"1;\"Первая; с точкой с запятой\";01.03.2026"_qs, u"2;;"_qs}));
    }

    void unwritableFileIsSaid() {
        DialogScript script;
        // The folder "none" does not exist in the temporary directory, so the file cannot be
        // created.
        script.chooseSaveFile(dir_.filePath(u"none/list.xlsx"_qs));
        QVERIFY(!ExportGrid(*grid_));
        const QStringList refusals = script.texts(DialogScript::Kind::Refusal);
        QCOMPARE(refusals.size(), 1);
        QVERIFY(refusals.at(0).startsWith(u"Не удалось записать файл "_qs));
        QVERIFY(script.texts(DialogScript::Kind::Information).isEmpty());
    }

    void menuOffersExportAndPrint() {
        QMenu menu;
        FillGridMenu(menu, *grid_);
        QStringList texts;
        for (const QAction* a : menu.actions()) {
            QVERIFY(a->isEnabled());
            texts.append(a->text());
        }
        QCOMPARE(texts, (QStringList{u"Экспорт…"_qs, u"Печать…"_qs}));
    }

    void printOpensThePreviewOfTheRows() {
        QMenu menu;
        FillGridMenu(menu, *grid_);
        QString title;
        // The preview is modal: look at it once it is up, then close it.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* preview = qobject_cast<QPrintPreviewDialog*>(w);
                    preview && w->isVisible()) {
                    title = preview->windowTitle();
                    preview->reject();
                }
        });
        menu.findChild<QAction*>(u"actPrint"_qs)->trigger();
        // If no preview had appeared, the title would still be empty.
        QCOMPARE(title, u"Печать: Распределение ИПРА"_qs);
    }

    void cancelledChooserWritesNothing() {
        DialogScript script;
        script.cancelSaveFile();
        // Cancelling returns false just as a failed write does, but without a refusal message.
        QVERIFY(!ExportGrid(*grid_));
        QVERIFY(script.texts(DialogScript::Kind::Refusal).isEmpty());
    }
};

QTEST_MAIN(TestGridExport)
#include "test_grid_export.moc"
