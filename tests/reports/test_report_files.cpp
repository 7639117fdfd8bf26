// The files a report is written to, read back: XLSX cell by cell (openpyxl), CSV field by
// field, PDF by its text (pdftotext) and page count (pdfinfo); and what a file that cannot be
// written, or an export that is stopped, leaves behind.
#include "reports/report_export.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;

namespace {

// A report with every kind of cell: text that needs quoting, a formula-like text, numbers,
// dates, an empty cell and a total row.
Report sample(int rows = 3) {
    // The XLSX, CSV and PDF tests compare against these very texts, numbers and dates, so a change
    // here has to be carried into their expected lists.
    Report r;
    r.title = u"Сводка исполнения ИПРА"_qs;
    r.organisation = u"ОГБУЗ «Городская больница № 1»"_qs;
    r.period = u"ИПРА выданы с 01.01.2026 по 31.12.2026"_qs;
    r.made = QDate(2026, 12, 21);
    r.sheetName = u"Сводка"_qs;
    r.columns = {{u"Организация"_qs, ColumnKind::Text},
                 {u"ИПРА"_qs, ColumnKind::Integer},
                 {u"Срок окончания"_qs, ColumnKind::Date}};
    r.addRow({u"ОГБУЗ «Городская больница № 1»; корпус \"А\""_qs, 12, QDate(2027, 3, 1)});
    // A zero next to an empty cell: the zero must come out as 0, the empty value as nothing. In
    // CSV this row ends in "0;", and in the XLSX listing column 3 has no line at all.
    r.addRow({u"=1+2"_qs, 0, QVariant()});
    // Two rows stand before the loop and the total after it, so from 3 upwards the report has
    // exactly the asked number of rows, the total included. With 400, i runs from 2 to 398 and
    // gives 397 rows, plus 3. Below 3 the loop adds nothing and three rows remain. The number is
    // padded to five digits, as in "Строка 00398".
    for (int i = 2; i < rows - 1; ++i)
        r.addRow({u"Строка %1"_qs.arg(i, 5, 10, QChar(u'0')), i, QDate(2026, 1, 1).addDays(i)});
    r.addRow({u"Итого"_qs, 12, QVariant()}, true);
    return r;
}

// Waits up to a minute and returns standard output as UTF-8. A tool that cannot start, runs too
// long or exits with a nonzero code ends the whole test program through qFatal, since QVERIFY
// returns without a value and cannot be used in a function that returns a string.
QString run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Takes the number from the "Pages:" line of pdfinfo; the multiline option lets ^ match at the
// start of that line and not just at the start of the output. Without such a line the result is
// -1, which fails the comparisons with an expected count.
int pdfPages(const QString& path) {
    const QString info = run(u"pdfinfo"_qs, {path});
    const QRegularExpressionMatch m =
        QRegularExpression(u"^Pages:\\s+(\\d+)"_qs, QRegularExpression::MultilineOption)
            .match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

}  // namespace

// Each slot exports a sample() report into the one temporary folder and examines the result there.
// The folder is shared until the object goes, so slots use file names of their own and do not
// depend on each other's files.
class TestReportFiles : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    QString path(const QString& name) const { return dir_.filePath(name); }

  private slots:
    void xlsxReadsBackCellByCell() {
        const QString file = path(u"report.xlsx"_qs);
        ExportReport(sample(), ExportFormat::Xlsx, file);
        // The script prints one line a fact, with tabs between the fields. A cell line holds row,
        // column, type, weight and value; the other lines begin with sheet, freeze or width.
        const QStringList lines =
            run(u"/usr/bin/python3"_qs, {QStringLiteral(KORVEL_READ_XLSX), file})
                .split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(lines.contains(u"sheet\tСводка"_qs));
        QVERIFY(lines.contains(u"freeze\tA7"_qs));  // below the column titles
        // Rows 1 to 4 are the heading, row 5 is blank, row 6 has the column titles and the data
        // starts at row 7. Empty cells have no line, so 8/3 and 9/3 are absent. The order counts,
        // as the lists are compared whole.
        const QStringList expected = {
            u"1\t1\ttext\tbold\tСводка исполнения ИПРА"_qs,
            u"2\t1\ttext\tplain\tОГБУЗ «Городская больница № 1»"_qs,
            u"3\t1\ttext\tplain\tИПРА выданы с 01.01.2026 по 31.12.2026"_qs,
            u"4\t1\ttext\tplain\tСформирован 21.12.2026"_qs,
            u"6\t1\ttext\tbold\tОрганизация"_qs,
            u"6\t2\ttext\tbold\tИПРА"_qs,
            u"6\t3\ttext\tbold\tСрок окончания"_qs,
            u"7\t1\ttext\tplain\tОГБУЗ «Городская больница № 1»; корпус \"А\""_qs,
            u"7\t2\tnumber\tplain\t12"_qs,
            u"7\t3\tdate\tplain\t01.03.2027"_qs,
            u"8\t1\ttext\tplain\t=1+2"_qs,  // a text cell, never a formula
            u"8\t2\tnumber\tplain\t0"_qs,
            u"9\t1\ttext\tbold\tИтого"_qs,
            u"9\t2\tnumber\tbold\t12"_qs,
        };
        QStringList cells;
        for (const QString& l : lines)
            if (!l.startsWith(u"sheet") && !l.startsWith(u"freeze") && !l.startsWith(u"width"))
                cells.append(l);
        QCOMPARE(cells, expected);
        // Widths fitted: the long first column is wider than the number column.
        auto width = [&](const QString& letter) {
            for (const QString& l : lines)
                if (l.startsWith(u"width\t"_qs + letter + u'\t'))
                    return l.section(u'\t', 2).toDouble();
            return 0.0;
        };
        QVERIFY2(width(u"A"_qs) > 40 && width(u"B"_qs) < width(u"A"_qs),
                 qPrintable(lines.join(u'\n')));
        QVERIFY(width(u"C"_qs) >= 10);
    }

    void csvReadsBack() {
        const QString file = path(u"report.csv"_qs);
        ExportReport(sample(), ExportFormat::Csv, file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        QVERIFY(data.startsWith("\xEF\xBB\xBF"));
        // The three bytes of the UTF-8 mark are cut off before decoding. Empty parts are kept
        // because the blank line after the heading and the end of the last line both count as
        // records.
        const QStringList records =
            QString::fromUtf8(data.mid(3)).split(u"\r\n"_qs, Qt::KeepEmptyParts);
        // The first data field is quoted because it holds a semicolon and quotes, and its inner
        // quotes are doubled. The apostrophe alone calls for no quoting.
        QCOMPARE(records.mid(0, 10),
                 (QStringList{
                     u"Сводка исполнения ИПРА"_qs,
                     u"ОГБУЗ «Городская больница № 1»"_qs,
                     u"ИПРА выданы с 01.01.2026 по 31.12.2026"_qs,
                     u"Сформирован 21.12.2026"_qs,
                     QString(),
                     u"Организация;ИПРА;Срок окончания"_qs,
                     u"\"ОГБУЗ «Городская больница № 1»; корпус \"\"А\"\"\";12;01.03.2027"_qs,
                     u"'=1+2;0;"_qs,
                     u"Итого;12;"_qs,
                     QString(),
                 }));
        // Four heading lines, a blank one, the titles, three rows and the empty part after the
        // final line break make 10. mid() above would cut off anything further, so the size is
        // checked separately.
        QCOMPARE(records.size(), 10);
    }

    // Every first character a spreadsheet takes for the start of a formula gets the
    // apostrophe in front, in a data cell, a column title and a heading line alike; a text
    // with such a character further in is left as it is.
    void csvFormulaGuard_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");  // as written between the ";"
        QTest::newRow("=") << u"=1+2"_qs << u"'=1+2"_qs;
        QTest::newRow("+") << u"+7(910)5551234"_qs << u"'+7(910)5551234"_qs;
        QTest::newRow("-") << u"-2+3"_qs << u"'-2+3"_qs;
        QTest::newRow("@") << u"@SUM(A1:A9)"_qs << u"'@SUM(A1:A9)"_qs;
        QTest::newRow("tab") << u"\t=1+2"_qs << u"'\t=1+2"_qs;
        QTest::newRow("CR") << u"\r=1+2"_qs << u"\"'\r=1+2\""_qs;  // quoted: a line break
        QTest::newRow("inside") << u"Итого=1+2"_qs << u"Итого=1+2"_qs;
    }
    // Runs once for each row of csvFormulaGuard_data, writing over the same guard.csv. The text is
    // put in three places: record 0 is the title, record 5 the column titles and record 6 the only
    // data row.
    void csvFormulaGuard() {
        QFETCH(QString, text);
        QFETCH(QString, field);
        Report r = sample(2);
        r.title = text;
        r.columns[0].title = text;
        r.rows.clear();
        // Emptied along with the rows, so that nothing noted for the rows of sample() is left when
        // the single row is added.
        r.totals.clear();
        r.addRow({text, 1, QVariant()});
        const QString file = path(u"guard.csv"_qs);
        ExportReport(r, ExportFormat::Csv, file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Splitting on the pair CR LF leaves the lone CR of the "CR" case inside its field.
        const QStringList records =
            QString::fromUtf8(f.readAll().mid(3)).split(u"\r\n"_qs, Qt::KeepEmptyParts);
        QVERIFY2(records.size() > 6, qPrintable(records.join(u'|')));
        QCOMPARE(records.at(0), field);
        QCOMPARE(records.at(5), field + u";ИПРА;Срок окончания"_qs);
        QCOMPARE(records.at(6), field + u";1;"_qs);
    }

    void pdfHoldsTheLinesAndGrowsWithTheRows() {
        const QString small = path(u"small.pdf"_qs);
        ExportReport(sample(), ExportFormat::Pdf, small);
        // The final "-" sends the text to standard output instead of a file.
        const QString text = run(u"pdftotext"_qs, {u"-layout"_qs, small, u"-"_qs});
        for (const QString& line :
             {u"Сводка исполнения ИПРА"_qs, u"ИПРА выданы с 01.01.2026 по 31.12.2026"_qs,
              u"ОГБУЗ «Городская больница № 1»"_qs, u"Сформирован 21.12.2026"_qs,
              u"Страница 1 из 1"_qs, u"Срок окончания"_qs, u"01.03.2027"_qs, u"Итого"_qs})
            QVERIFY2(text.contains(line), qPrintable(line + u"\n---\n"_qs + text));
        QCOMPARE(pdfPages(small), 1);

        const QString large = path(u"large.pdf"_qs);
        ExportReport(sample(400), ExportFormat::Pdf, large);
        const int pages = pdfPages(large);
        QVERIFY2(pages > 3, qPrintable(QString::number(pages)));
        // The phrase occurs in the sample only as a column title, so its count equals the number
        // of times the titles were printed.
        const QString all = run(u"pdftotext"_qs, {u"-layout"_qs, large, u"-"_qs});
        // Every page repeats the column titles and says where it stands.
        QCOMPARE(all.count(u"Срок окончания"_qs), pages);
        QVERIFY(all.contains(u"Страница %1 из %1"_qs.arg(pages)));
        // The last numbered row of 400, just before the total, so the table was not cut short at a
        // page break.
        QVERIFY(all.contains(u"Строка 00398"_qs));

        const QString larger = path(u"larger.pdf"_qs);
        ExportReport(sample(800), ExportFormat::Pdf, larger);
        QVERIFY(pdfPages(larger) > pages);
    }

    void pdfCarriesTheCharts() {
        Report r = sample();
        QImage chart(400, 300, QImage::Format_RGB32);
        // A new QImage has undefined pixels until it is filled.
        chart.fill(Qt::blue);
        r.charts = {chart, chart};
        const QString file = path(u"charts.pdf"_qs);
        ExportReport(r, ExportFormat::Pdf, file);
        // One page for the small table and one for each chart.
        QCOMPARE(pdfPages(file), 3);
        const QString images = run(u"pdfimages"_qs, {u"-list"_qs, file});
        QCOMPARE(images.count(u"\n"_qs) - 2, 2);  // two header lines, one line an image
    }

    void fileThatCannotBeWrittenIsSaidAndLeavesNothing() {
        const QString missing = path(u"no/such/folder/report.csv"_qs);
        try {
            ExportReport(sample(), ExportFormat::Csv, missing);
            // Without this line an export that raised no error would pass the test.
            QFAIL("no error");
        } catch (const ExportError& e) {
            // Only the start is compared, which leaves room for a reason after the path. The path
            // is expected with the platform's own separators.
            QVERIFY2(e.text().startsWith(u"Не удалось записать файл "_qs +
                                         QDir::toNativeSeparators(missing)),
                     qPrintable(e.text()));
        }
        QVERIFY_THROWS_EXCEPTION(ExportError, ExportReport(sample(), ExportFormat::Xlsx,
                                                           dir_.path()));  // a folder
    }

    void stoppedExportKeepsTheOlderFile() {
        for (ExportFormat format : {ExportFormat::Csv, ExportFormat::Xlsx, ExportFormat::Pdf}) {
            const QString file = path(u"kept."_qs + FormatWord(format));
            {
                QFile old(file);
                QVERIFY(old.open(QIODevice::WriteOnly));
                old.write("older");
            }
            qint64 seen = 0, totalSeen = 0;
            // The callback returns false at its first call, which must end the export with
            // ExportCancelled. seen keeps the row count of that call: above 0 and below 5000 means
            // the stop came while rows were still left.
            QVERIFY_THROWS_EXCEPTION(ExportCancelled, ExportReport(sample(5000), format, file,
                                                                   [&](qint64 done, qint64 total) {
                                                                       totalSeen = total;
                                                                       seen = done;
                                                                       return false;
                                                                   }));
            QVERIFY(seen > 0 && seen < 5000);
            QCOMPARE(totalSeen, qint64(5000));
            QFile old(file);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("older"));
            // Nothing else is left in the folder.
            QCOMPARE(QDir(dir_.path())
                         .entryList(QDir::Files | QDir::Hidden)
                         .filter(u"."_qs + QFileInfo(file).fileName()),
                     QStringList());
        }
    }

    void progressReachesTheEnd() {
        qint64 last = 0;
        // Returning true lets the export go on. The last call must report all 3000 rows, the total
        // row among them.
        ExportReport(sample(3000), ExportFormat::Xlsx, path(u"p.xlsx"_qs),
                     [&](qint64 done, qint64) {
                         last = done;
                         return true;
                     });
        QCOMPARE(last, qint64(3000));
    }
};

// Unlike a guiless main, this one creates a GUI application object, which Qt needs before fonts
// can be used.
QTEST_MAIN(TestReportFiles)
#include "test_report_files.moc"
