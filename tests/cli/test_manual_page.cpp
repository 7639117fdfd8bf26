// The manual pages, English and Russian, name the same commands, options, environment
// variables and exit statuses as `korvel --help`, so that neither falls behind the other.
#include "app/command_table.h"
#include "app/program.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace korvel;

namespace {

using Words = QSet<QString>;

Words matches(const QString& text, const QString& pattern) {
    Words found;
    const QRegularExpression re(pattern, QRegularExpression::UseUnicodePropertiesOption |
                                             QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& m : re.globalMatch(text))
        found.insert(m.captured(1));
    return found;
}

// An option is a word of latin letters after one or two hyphens, not inside another word.
const QString kOption = u"(?<![\\w-])(--[a-z][a-z-]*[a-z]|-[a-z])(?![\\w-])"_qs;
const QString kVariable = u"\\b(KORVEL_[A-Z_]+)\\b"_qs;

// The page as text: groff's escaped hyphens and font changes taken out.
QString manualPage(const QString& name) {
    QFile f(QStringLiteral(KORVEL_MAN_DIR) + u'/' + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(f.fileName()));
    QString text = QString::fromUtf8(f.readAll());
    text.replace(u"\\-"_qs, u"-"_qs);
    text.remove(QRegularExpression(u"\\\\f[BIRP]"_qs));
    return text;
}

// The lines of one section (from its .SH line to the next).
QString section(const QString& page, const QString& title) {
    const qsizetype start = page.indexOf(u".SH "_qs + title);
    if (start < 0)
        qFatal("no section %s", qPrintable(title));
    const qsizetype end = page.indexOf(u"\n.SH "_qs, start + 1);
    return page.mid(start, end < 0 ? -1 : end - start);
}

Words helpCommands() {
    Words names;
    for (const CommandEntry& c : commandTable())
        names.insert(c.name);
    return names;
}

// The words of each command's arguments: sub-commands, report names, formats.
Words helpArgumentWords() {
    Words words;
    for (const CommandEntry& c : commandTable())
        for (const QString& w :
             c.synopsis.split(QRegularExpression(u"[\\s|\\[\\]]+"_qs), Qt::SkipEmptyParts))
            if (QRegularExpression(u"^[a-z][a-z-]*$"_qs).match(w).hasMatch())
                words.insert(w);
    return words;
}

// Every status the help names: "N — …" in a command's list or the window's table.
Words helpStatuses() {
    Words statuses;
    for (const CommandEntry& c : commandTable())
        statuses += matches(c.exits, u"(?:^|; )(\\d+) — "_qs);
    for (const OptionEntry& e : exitStatusTable())
        statuses.insert(e.syntax);
    return statuses;
}

}  // namespace

class TestManualPage : public QObject {
    Q_OBJECT

  private slots:
    void pagesNameWhatTheHelpNames_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("synopsis");
        QTest::addColumn<QString>("statuses");
        QTest::newRow("English") << u"korvel.1"_qs << u"SYNOPSIS"_qs << u"EXIT STATUS"_qs;
        QTest::newRow("Russian") << u"korvel.ru.1"_qs << u"СИНТАКСИС"_qs << u"\"КОДЫ ВЫХОДА\""_qs;
    }
    void pagesNameWhatTheHelpNames() {
        QFETCH(QString, file);
        QFETCH(QString, synopsis);
        QFETCH(QString, statuses);
        const QString page = manualPage(file);
        const QString help = helpText();

        QCOMPARE(matches(section(page, synopsis), u"^\\.B korvel (\\w+)$"_qs), helpCommands());
        const Words helpOptions = matches(help, kOption);
        QVERIFY(helpOptions.contains(u"--wait"_qs) && helpOptions.contains(u"--short"_qs));
        QCOMPARE(matches(page, kOption), helpOptions);
        const Words helpVariables = matches(help, kVariable);
        QVERIFY(helpVariables.contains(u"KORVEL_LOGIN_PASSWORD"_qs));
        QCOMPARE(matches(page, kVariable), helpVariables);
        QCOMPARE(matches(section(page, statuses), u"^\\.B (\\d+)$"_qs), helpStatuses());
        for (const QString& word : helpArgumentWords())
            QVERIFY2(page.contains(word), qPrintable(word));
    }

    // The usage line of a wrong command line names the same commands as the help.
    void usageNamesEveryCommand() {
        const QString usage = usageErrorText(u"x"_qs);
        for (const QString& name : helpCommands())
            QVERIFY2(usage.contains(u' ' + name), qPrintable(name));
    }
};

QTEST_GUILESS_MAIN(TestManualPage)
#include "test_manual_page.moc"
