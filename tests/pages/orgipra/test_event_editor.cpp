// The event editor on the real database: its controls, the missing-subtype refusal, where it
// opens, the three choice modes, a stored event shown again, the completion-date checks and
// the note's length.
#include "data/dm.h"
#include "pages/orgipra/date_edit.h"
#include "pages/orgipra/event_editor.h"
#include "pages/orgipra/event_grid.h"
#include "pages/orgipra/event_type_tab.h"
#include "pages/orgipra/limited_memo.h"
#include "pages/orgipra/orgipra_fixture.h"
#include "pages/orgipra/orgipra_page.h"
#include "pages/search_combo.h"
#include "platform/dialogs.h"
#include "records/event_detail.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace korvel;
using korvel::test::OrgIpraFixture;

namespace {

const QString kFrom = u"Дата выполнения не входит в период исполнения (раньше его начала)"_qs;
const QString kTo = u"Дата выполнения не входит в период исполнения (позже его окончания)"_qs;
const QString kIssue = u"Дата выполнения раньше даты разработки ИПРА"_qs;

QStringList itemsOf(const QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

}  // namespace

class TestEventEditor : public QObject {
    Q_OBJECT
    std::unique_ptr<OrgIpraFixture> f_;

    // A case of organisation `org` with one group, clicked, on a fresh page.
    int openCase(int org, int level, const QString& group) {
        const int id = f_->caseFor(org, {group});
        f_->openPage(org, level);
        f_->clickCase(id);
        return id;
    }
    EventEditor& ed() { return f_->editor(); }
    void cancel() { QTest::mouseClick(ed().bEvCanc, Qt::LeftButton); }

  private slots:
    void initTestCase() { f_ = std::make_unique<OrgIpraFixture>(); }
    void cleanupTestCase() { f_.reset(); }

    void controlsCaptionsAndHints() {
        f_->openPage(20, 0);
        EventEditor& e = ed();
        QCOMPARE(e.objectName(), u"pEvnt"_qs);
        QVERIFY(e.isHidden());
        QCOMPARE(e.chbEvMan->text(), u"Ввести вручную"_qs);
        QCOMPARE(e.chbExMan->text(), u"Ввести вручную"_qs);
        QCOMPARE(e.chbResVar->text(), u"Другой вариант"_qs);
        QCOMPARE(e.spbEvName->toolTip(), u"Добавить мероприятие в справочник"_qs);
        QCOMPARE(e.bEvCanc->text(), u"Отменить"_qs);
        QCOMPARE(e.bEvSave->text(), u"Сохранить"_qs);
        QCOMPARE(e.bEvEnd->text(), u"Закрыть/отправить"_qs);
        QCOMPARE(e.bEvEnd->toolTip(),
                 u"После закрытия и отправки\nредактирование мероприятия невозможно"_qs);
        QCOMPARE(e.bEvDel->text(), u"Удалить"_qs);
        QCOMPARE(e.mEvNote->maxCharacters(), 64);
        QVERIFY(e.mEvRes->isReadOnly());
        QVERIFY(!e.cbEvRes->isEditable());
        QCOMPARE(f_->page().cbEvRes, e.cbEvRes);
        QStringList labels;
        for (const QLabel* l : e.findChildren<QLabel*>())
            labels << l->text();
        for (const QString& caption :
             {u"Мероприятие"_qs, u"Дата выполнения"_qs, u"Исполнитель мероприятия"_qs,
              u"Результат"_qs, u"Примечание"_qs})
            QVERIFY2(labels.contains(caption), qPrintable(caption));
        // After the set-ups both fields are pick lists of their lists, nothing chosen; the
        // executors, organisations, are found by typing as in every organisation list.
        QVERIFY(!e.chbEvMan->isChecked() && !e.chbExMan->isChecked());
        QVERIFY(!e.cbEvName->isEditable());
        QVERIFY(IsSearchedByTyping(e.cbEvExecut));
        QCOMPARE(e.cbEvExecut->currentIndex(), -1);
        QCOMPARE(e.cbEvExecut->currentText(), QString());
        QVERIFY(e.cbEvExecut->count() >= 31);
    }

    void theAddRowWithoutASubtypeIsRefused() {
        openCase(20, 0, u"2:2020-03-01:2020-12-31"_qs);
        OrgIpraPage& page = f_->page();
        // Whole type: no add row for a type with subtypes.
        QCOMPARE(f_->addRow(2), -1);
        // A subtype's grid whose combo has no choice (the page never leaves it so, but the
        // add row must not rely on that): it asks for a subtype first.
        page.FillEventGridBySubtype(2, 1);
        QCOMPARE(page.tabOfType(2)->cbSubType->currentIndex(), -1);
        DialogScript script;
        for (int column : {1, 2}) {
            f_->clickCell(2, f_->addRow(2), column);
            QCOMPARE(script.texts(), QStringList{u"Не выбран подтип мероприятия"_qs});
            QCOMPARE(script.shown().first().kind, DialogScript::Kind::Refusal);
            QVERIFY(!ed().isOpen());
            QVERIFY(!ed().currentEvent());
            script.clear();
        }
        // With the subtype picked the add row opens a new event of that subtype.
        f_->pickSubtype(2, 3);
        f_->clickCell(2, f_->addRow(2));
        QVERIFY(script.shown().isEmpty());
        QVERIFY(ed().isOpen());
        QCOMPARE(ed().currentEvent()->subtypeId, 3);
        QCOMPARE(ed().currentEvent()->typeId, 2);
        QCOMPARE(ed().lEvntDesc->text(),
                 u"Медицинская реабилитация/Медицинская реабилитация в стационарных условиях"_qs);
        // Only the dictionary of type 2, subtype 3.
        QCOMPARE(itemsOf(ed().cbEvName), QStringList{u"ЛФК"_qs});
        cancel();
    }

    void theEditorOpensOverTheGrid() {
        openCase(21, 0, u"99:2020-03-01:2020-12-31"_qs);
        OrgIpraPage& page = f_->page();
        f_->pickSubtype(99, 9);
        EventGrid& g = f_->grid(99);
        f_->clickCell(99, f_->addRow(99));
        QVERIFY(ed().isVisible());
        cancel();
        // Where the page has room below the grid the editor starts at the grid's top.
        page.resize(page.width(), 1600);
        QTRY_VERIFY(g.mapTo(&page, QPoint(0, 0)).y() + ed().wantedSize().height() < page.height());
        f_->clickCell(99, f_->addRow(99));
        const QPoint gridAt = g.mapTo(&page, QPoint(0, 0));
        QCOMPARE(ed().x(), gridAt.x() + 10);
        QCOMPARE(ed().y(), gridAt.y());
        QCOMPARE(ed().size(), ed().wantedSize());
        cancel();
        // Where it would reach below the page it is lifted to end 5 pixels above its bottom.
        page.resize(page.width(), ed().height() + 60);
        QTRY_VERIFY(g.mapTo(&page, QPoint(0, 0)).y() + ed().height() > page.height());
        f_->clickCell(99, f_->addRow(99));
        QCOMPARE(ed().y() + ed().height(), page.height() - 5);
        cancel();
    }

    void aNewEventProposesTheOrganisationItself() {
        openCase(22, 0, u"99:2020-03-01:2020-12-31"_qs);
        f_->pickSubtype(99, 9);
        f_->clickCell(99, f_->addRow(99));
        QCOMPARE(ed().cbEvExecut->currentText(), u"Орг 22"_qs);
        QVERIFY(!ed().chbExMan->isChecked());
        QCOMPARE(itemsOf(ed().cbEvName), QStringList{u"Путёвка"_qs});
        QCOMPARE(ed().cbEvName->currentIndex(), -1);
        QVERIFY(ed().dtEvExDate->isEmpty());
        // Level 0 cannot switch the modes, only use them.
        QVERIFY(!ed().chbEvMan->isEnabled());
        QVERIFY(!ed().chbExMan->isEnabled());
        QVERIFY(!ed().chbResVar->isEnabled());
        QVERIFY(ed().bEvCanc->isEnabled() && ed().bEvSave->isEnabled());
        cancel();
    }

    void subtype4OfType2StartsWithATypedName() {
        const int id = openCase(23, 0, u"2:2020-03-01:2020-12-31"_qs);
        f_->event(id, 2, 4, 0);
        f_->db().exec(u"update k_evdt set name='Кинезиотерапия' where prgid=%1"_qs.arg(id));
        f_->pickSubtype(2, 4);
        f_->clickCell(2, f_->addRow(2));
        QVERIFY(ed().chbEvMan->isChecked());
        QVERIFY(ed().cbEvName->isEditable());
        QCOMPARE(ed().cbEvName->currentText(), QString());
        // The names typed before for type 2, subtype 4 are offered.
        QCOMPARE(itemsOf(ed().cbEvName), QStringList{u"Кинезиотерапия"_qs});
        cancel();
        // Another subtype of type 2 starts from the dictionary.
        f_->pickSubtype(2, 1);
        f_->clickCell(2, f_->addRow(2));
        QVERIFY(!ed().chbEvMan->isChecked());
        QCOMPARE(itemsOf(ed().cbEvName), (QStringList{u"ЛФК"_qs, u"Массаж"_qs}));
        cancel();
    }

    void aStoredEventShowsItsFields() {
        const int id = openCase(24, 0, u"2:2020-03-01:2020-12-31"_qs);
        const int e = f_->event(id, 2, 1, 1);
        f_->db().exec(
            u"update k_evdt set name='', dicid=2, exname='', exid=3, resdesc='', resid=2, "
            "note='Примечание', dt='2020-07-07' where id=%1"_qs.arg(e));
        const int typed = f_->event(id, 2, 3, 0);  // typed name, executor and result
        f_->clickCase(id);
        // From the whole-type grid: the event's own subtype names the heading and the list.
        f_->clickCell(2, f_->eventRow(2, e));
        QCOMPARE(ed().lEvntDesc->text(),
                 u"Медицинская реабилитация/Медицинская реабилитация в амбулаторных условиях"_qs);
        QCOMPARE(itemsOf(ed().cbEvName), (QStringList{u"ЛФК"_qs, u"Массаж"_qs}));
        QCOMPARE(ed().cbEvName->currentText(), u"Массаж"_qs);
        QCOMPARE(ed().dtEvExDate->text(), u"07.07.2020"_qs);
        QCOMPARE(ed().cbEvExecut->currentText(), u"ГП № 2"_qs);
        QCOMPARE(ed().cbEvRes->currentText(), u"Частично"_qs);
        QCOMPARE(ed().mEvRes->toPlainText(), u"Выполнено частично"_qs);
        QCOMPARE(ed().mEvNote->text(), u"Примечание"_qs);
        QVERIFY(ed().isEditable());  // returned: the organisation works on it again
        cancel();
        f_->clickCell(2, f_->eventRow(2, typed));
        QVERIFY(ed().chbEvMan->isChecked() && ed().chbExMan->isChecked());
        QCOMPARE(ed().cbEvName->currentText(), u"Событие"_qs);
        QCOMPARE(ed().cbEvExecut->currentText(), u"Исп"_qs);
        QVERIFY(ed().chbResVar->isChecked());
        QCOMPARE(ed().cbEvRes->currentIndex(), -1);
        QCOMPARE(ed().mEvRes->toPlainText(), u"Итог"_qs);
        QVERIFY(!ed().mEvRes->isReadOnly());
        cancel();
        // Closed again: the modes are back to pick lists, the fields empty.
        QVERIFY(!ed().chbEvMan->isChecked() && !ed().chbExMan->isChecked());
        QVERIFY(!ed().chbResVar->isChecked() && ed().mEvRes->isReadOnly());
        QCOMPARE(ed().mEvRes->toPlainText(), QString());
        QVERIFY(ed().dtEvExDate->isEmpty());
    }

    void aTypedResultReopensAsOtherAndAPickLeavesIt() {
        // Level 10 may switch the modes.
        const int id = openCase(25, 10, u"99:2020-03-01:2020-12-31"_qs);
        const int e = f_->event(id, 99, 9, 0);
        f_->clickCase(id);
        f_->clickCell(99, f_->eventRow(99, e));
        QVERIFY(ed().chbResVar->isEnabled());
        QVERIFY(ed().chbResVar->isChecked());
        QCOMPARE(ed().mEvRes->toPlainText(), u"Итог"_qs);
        f_->pick(ed().cbEvRes, u"Отказ"_qs);
        QVERIFY(!ed().chbResVar->isChecked());
        QVERIFY(ed().mEvRes->isReadOnly());
        QCOMPARE(ed().mEvRes->toPlainText(), u"Не выполнено: отказ инвалида"_qs);
        // Ticked by the user: no result chosen, the memo empty and editable.
        ed().chbResVar->click();
        QVERIFY(ed().chbResVar->isChecked());
        QCOMPARE(ed().cbEvRes->currentIndex(), -1);
        QCOMPARE(ed().mEvRes->toPlainText(), QString());
        QVERIFY(!ed().mEvRes->isReadOnly());
        // The executor was typed: a click makes it a pick list of the directory (searched
        // by typing, nothing chosen), another one typed again, empty and offering the names
        // typed before, and a name of no list stays as typed.
        QVERIFY(ed().chbExMan->isChecked());
        QVERIFY(!IsSearchedByTyping(ed().cbEvExecut));
        QCOMPARE(ed().cbEvExecut->currentText(), u"Исп"_qs);
        ed().chbExMan->click();
        QVERIFY(IsSearchedByTyping(ed().cbEvExecut));
        QCOMPARE(ed().cbEvExecut->currentIndex(), -1);
        QCOMPARE(ed().cbEvExecut->currentText(), QString());
        QCOMPARE(ed().cbEvExecut->count(), int(f_->count(u"rhb_exc"_qs, u"true"_qs)));
        ed().chbExMan->click();
        QVERIFY(ed().cbEvExecut->isEditable());
        QVERIFY(!IsSearchedByTyping(ed().cbEvExecut));
        QCOMPARE(ed().cbEvExecut->currentText(), QString());
        QVERIFY(itemsOf(ed().cbEvExecut).contains(u"Исп"_qs));
        OrgIpraFixture::typeInto(ed().cbEvExecut, u"Новый исполнитель"_qs);
        ed().mEvNote->setFocus();
        QCOMPARE(ed().cbEvExecut->currentText(), u"Новый исполнитель"_qs);
        cancel();
    }

    // The directory's executor is found by any part of its name; only a listed one is
    // chosen, and the chosen one is what is saved.
    void theExecutorIsFoundByTyping() {
        const int id = openCase(30, 0, u"99:2020-03-01:2020-12-31"_qs);
        f_->pickSubtype(99, 9);
        f_->clickCell(99, f_->addRow(99));
        QComboBox* cb = ed().cbEvExecut;
        QCOMPARE(cb->currentText(), u"Орг 30"_qs);  // the organisation itself, proposed
        cb->lineEdit()->selectAll();
        OrgIpraFixture::typeInto(cb, u"рг 3"_qs);
        QCompleter* c = cb->completer();
        QCOMPARE(c->completionCount(), 10);  // Орг 30 to Орг 39
        cb->lineEdit()->selectAll();
        OrgIpraFixture::typeInto(cb, u"РГ 37"_qs);
        QCOMPARE(c->completionCount(), 1);
        QTRY_VERIFY(c->popup()->isVisible());
        QTest::keyClick(c->popup(), Qt::Key_Down);
        QTest::keyClick(c->popup(), Qt::Key_Return);
        QCOMPARE(cb->currentText(), u"Орг 37"_qs);
        QCOMPARE(cb->currentIndex(), cb->findText(u"Орг 37"_qs));
        // Enter on a part of one name alone takes that name.
        cb->lineEdit()->selectAll();
        OrgIpraFixture::typeInto(cb, u"рг 38"_qs);
        QTRY_VERIFY(c->popup()->isVisible());
        QTest::keyClick(c->popup(), Qt::Key_Return);
        QCOMPARE(cb->currentText(), u"Орг 38"_qs);
        // A text naming several or none goes back to the choice when the field is left.
        for (const QString& typed : {u"рг 3"_qs, u"нет такой"_qs}) {
            cb->lineEdit()->selectAll();
            OrgIpraFixture::typeInto(cb, typed);
            if (c->popup()->isVisible())
                c->popup()->hide();
            ed().mEvNote->setFocus();
            QTRY_COMPARE(cb->currentText(), u"Орг 38"_qs);
        }
        OrgIpraFixture::pick(ed().cbEvName, u"Путёвка"_qs);
        f_->typeDate(u"01.06.2020"_qs);
        OrgIpraFixture::pick(ed().cbEvRes, u"Выполнено"_qs);
        DialogScript script;
        script.answerYes();
        QTest::mouseClick(ed().bEvSave, Qt::LeftButton);
        QVERIFY(!ed().isOpen());
        QCOMPARE(
            f_->db()
                .scalar(
                    u"select exid || '|' || coalesce(exname, '') from k_evdt where prgid=%1"_qs.arg(
                        id))
                .toString(),
            u"38|"_qs);
    }

    void dateChecks_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("shown");
        const QString mar = u"99:2020-03-01:2020-12-31"_qs, feb = u"99:2020-02-01:2020-12-31"_qs,
                      endless = u"99:1899-12-30:0001-01-01"_qs;
        QTest::newRow("after the period")
            << mar << u"01.01.2021"_qs << QStringList{kTo} << u"31.12.2020"_qs;
        QTest::newRow("before the period")
            << mar << u"20.02.2020"_qs << QStringList{kFrom} << u"01.03.2020"_qs;
        QTest::newRow("period start, then issue date")
            << feb << u"10.01.2020"_qs << QStringList{kFrom, kIssue} << u"15.02.2020"_qs;
        QTest::newRow("in the period")
            << mar << u"05.05.2020"_qs << QStringList{} << u"05.05.2020"_qs;
        QTest::newRow("without end, far ahead")
            << endless << u"01.01.2099"_qs << QStringList{} << u"01.01.2099"_qs;
        QTest::newRow("without end, before the issue date")
            << endless << u"01.01.2019"_qs << QStringList{kIssue} << u"15.02.2020"_qs;
    }
    void dateChecks() {
        QFETCH(QString, group);
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        QFETCH(QString, shown);
        openCase(26, 0, group);
        f_->pickSubtype(99, 9);
        f_->clickCell(99, f_->addRow(99));
        DialogScript script;
        f_->typeDate(typed);
        QCOMPARE(script.texts(), messages);
        QCOMPARE(script.texts(DialogScript::Kind::Refusal), messages);
        QCOMPARE(ed().dtEvExDate->text(), shown);
        // Checked again on each new entry.
        script.clear();
        f_->typeDate(typed);
        QCOMPARE(script.texts(), shown == typed ? QStringList{} : messages);
        // "Сегодня" is checked as well; "Очистить" and the close need no check.
        script.clear();
        QTest::mouseClick(ed().dtEvExDate->clearButton(), Qt::LeftButton);
        QVERIFY(ed().dtEvExDate->isEmpty());
        cancel();
        QVERIFY(script.shown().isEmpty());
    }

    void aStoredDateOutOfRangeIsCorrectedWhenShown() {
        const int id = openCase(27, 0, u"99:2020-03-01:2020-12-31"_qs);
        const int e = f_->event(id, 99, 9, 0);
        f_->db().exec(u"update k_evdt set dt='2021-05-05' where id=%1"_qs.arg(e));
        f_->clickCase(id);
        DialogScript script;
        f_->clickCell(99, f_->eventRow(99, e));
        QCOMPARE(script.texts(), QStringList{kTo});
        QCOMPARE(ed().dtEvExDate->text(), u"31.12.2020"_qs);
        cancel();
        QCOMPARE(f_->db().scalar(u"select dt::text from k_evdt where id=%1"_qs.arg(e)).toString(),
                 u"2021-05-05"_qs);  // nothing saved
    }

    void reenteringTheTabKeepsTheOpenEditorsResult() {
        openCase(29, 0, u"99:2020-03-01:2020-12-31"_qs);
        f_->pickSubtype(99, 9);
        f_->clickCell(99, f_->addRow(99));
        OrgIpraFixture::pick(ed().cbEvRes, u"Отказ"_qs);
        f_->page().tabShown();
        QCOMPARE(ed().cbEvRes->currentText(), u"Отказ"_qs);
        QCOMPARE(ed().mEvRes->toPlainText(), u"Не выполнено: отказ инвалида"_qs);
        cancel();
        // Closed, the tab reads the result list afresh, nothing chosen.
        f_->page().tabShown();
        QCOMPARE(ed().cbEvRes->currentIndex(), -1);
        QCOMPARE(ed().cbEvRes->count(), 8);
    }

    void theNoteTakesAtMost64Characters() {
        openCase(28, 0, u"99:2020-03-01:2020-12-31"_qs);
        f_->pickSubtype(99, 9);
        f_->clickCell(99, f_->addRow(99));
        OrgIpraFixture::typeInto(ed().mEvNote, QString(70, u'п'));
        QCOMPARE(ed().mEvNote->text(), QString(64, u'п'));
        cancel();
    }
};

QTEST_MAIN(TestEventEditor)
#include "test_event_editor.moc"
