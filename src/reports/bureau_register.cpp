// Written straight from the read model into the book's file, row by row (xlsx_stream.h):
// the register of a region's year is tens of thousands of rows, and no copy of them is
// made on the way; the sheet is compressed as it is written, in the writer's own thread.
#include "reports/bureau_register.h"

#include "data/days.h"
#include "records/ipra_results.h"
#include "reports/bureau_texts.h"
#include "reports/xlsx_stream.h"

#include <memory>

namespace korvel {

namespace {

struct Column {
    QString title;
    double width;  // in characters
};

// The titles' row is three lines high: the longest title wraps so in its column.
constexpr double kTitlesHeight = 45;

const std::vector<Column>& columns() {
    static const std::vector<Column> c{
        {u"№ ИПРА"_qs, 16},
        {u"Дата выдачи"_qs, 11},
        {u"Срок окончания"_qs, 11},
        {u"Протокол МСЭ"_qs, 22},
        {u"Бюро, выдавшее ИПРА"_qs, 30},
        {u"ФИО"_qs, 32},
        {u"Дата рождения"_qs, 11},
        {u"СНИЛС"_qs, 15},
        {u"Ответственная организация"_qs, 34},
        {u"Группа мероприятий"_qs, 30},
        {u"Назначено с"_qs, 11},
        {u"Назначено по"_qs, 11},
        {u"Проведено мероприятий"_qs, 12},
        {u"Проведённые мероприятия (исполнитель, дата)"_qs, 60},
        {u"Результат"_qs, 14},
        {u"Причина невыполнения"_qs, 34},
        {u"Дата результата"_qs, 11},
        {u"Комментарий к результату"_qs, 30},
        {u"Восстановление нарушенных функций"_qs, 22},
        {u"Компенсация утраченных либо отсутствующих функций"_qs, 22},
        {u"Комментарий к итогу"_qs, 30},
    };
    return c;
}

// The events of a group in one cell, a line each: «name — executor, DD.MM.YYYY».
QString eventsText(const BureauGroup& g) {
    QStringList lines;
    for (const BureauEvent& e : g.events) {
        QString line = e.name;
        QStringList by;
        if (!e.executor.isEmpty())
            by << e.executor;
        if (e.date.isValid())
            by << BureauDate(e.date);
        if (!by.isEmpty())
            line += u" — "_qs + by.join(u", "_qs);
        lines << line;
    }
    return lines.join(u'\n');
}

std::vector<double> widths() {
    std::vector<double> w;
    for (const Column& c : columns())
        w.push_back(c.width);
    return w;
}

}  // namespace

class RegisterSheet {
  public:
    explicit RegisterSheet(const QString& path) : book_(path, u"Реестр"_qs, widths()) {}

    void headingLine(const QString& text, bool title) {
        book_.text(row_++, 0, text, title ? XlsxStream::Heading : XlsxStream::Plain);
    }

    void titles() {
        ++row_;  // a blank row before the table
        book_.rowHeight(row_, kTitlesHeight);
        for (size_t c = 0; c < columns().size(); ++c)
            book_.text(row_, int(c), columns()[c].title, XlsxStream::Header);
        book_.freeze(row_ + 1);
        book_.autofilter(row_);
        ++row_;
    }

    // The cells of the row being written, in order of their columns; an empty text or an
    // invalid date leaves its cell empty.
    void text(int column, const QString& value) {
        if (!value.isEmpty())
            book_.text(row_, column, value, XlsxStream::Text);
    }
    void date(int column, const QDate& value) {
        // The system's day count is the spreadsheet's own serial day.
        if (value.isValid())
            book_.number(row_, column, double(dayOfDate(value)), XlsxStream::Date);
    }
    void number(int column, int value) { book_.number(row_, column, value, XlsxStream::Text); }
    void endRow() { ++row_; }

    // A line under the table.
    void total(const QString& text) {
        ++row_;
        book_.text(row_++, 0, text, XlsxStream::Bold);
    }

    void close() { book_.close(); }

  private:
    XlsxStream book_;
    int row_ = 0;
};

BureauXlsxRegister::BureauXlsxRegister() = default;
BureauXlsxRegister::~BureauXlsxRegister() = default;

const QStringList& BureauXlsxRegister::columnTitles() {
    static const QStringList titles = [] {
        QStringList t;
        for (const Column& c : columns())
            t << c.title;
        return t;
    }();
    return titles;
}

QString BureauXlsxRegister::baseName(const BureauSelection& s) const {
    return u"Реестр_для_бюро_%1_%2"_qs.arg(s.from.toString(Qt::ISODate),
                                           s.to.toString(Qt::ISODate));
}

void BureauXlsxRegister::begin(const QString& path, const BureauSelection& s) {
    sheet_ = std::make_unique<RegisterSheet>(path);
    selection_ = s;
    documents_ = 0;
}

void BureauXlsxRegister::add(const BureauDocument& d) {
    RegisterSheet& sheet = *sheet_;
    if (documents_++ == 0) {
        // The heading, once the first document has named the signer.
        sheet.headingLine(BureauRegisterTitle(), true);
        sheet.headingLine(u"ИПРА, выданные с %1 по %2, готовые к отправке в бюро"_qs.arg(
                              BureauDate(selection_.from), BureauDate(selection_.to)),
                          false);
        sheet.headingLine(u"Составлен %1"_qs.arg(BureauDate(dateOfDay(selection_.today))), false);
        if (!d.signerName.isEmpty())
            sheet.headingLine(u"Подписывает: %1"_qs.arg(
                                  QStringList{d.signerPosition, d.signerName}.join(u' ').trimmed()),
                              false);
        sheet.titles();
    }
    // The IPRA's first row carries all of it; the rows of its further groups repeat what a
    // filter or a sort needs to name the IPRA and the person (number, name, SNILS,
    // organisation), not what is the same on each (dates, protocol, bureau, outcome): a
    // region's register is then a third smaller, and written as much faster.
    const auto ipra = [&](bool first) {
        sheet.text(0, d.number);
        if (first) {
            sheet.date(1, d.issued);
            if (d.endless)
                sheet.text(2, u"бессрочно"_qs);
            else
                sheet.date(2, d.ends);
            sheet.text(3, BureauProtocolText(d));
            sheet.text(4, d.sender);
        }
        sheet.text(5, BureauPersonName(d.person));
        if (first)
            sheet.date(6, d.person.birthDate);
        sheet.text(7, d.person.snils);
        sheet.text(8, d.organisation);
    };
    const auto outcome = [&] {
        sheet.text(18, OutcomeText(d.recover));
        sheet.text(19, OutcomeText(d.compens));
        sheet.text(20, d.outcomeNote);
    };
    if (d.groups.empty()) {
        ipra(true);
        outcome();
        sheet.endRow();
    }
    bool first = true;
    for (const BureauGroup& g : d.groups) {
        ipra(first);
        sheet.text(9, g.caption);
        sheet.date(10, g.from);
        sheet.date(11, g.to);
        sheet.number(12, int(g.events.size()));
        sheet.text(13, eventsText(g));
        sheet.text(14, g.done ? u"Выполнено"_qs : u"Не выполнено"_qs);
        if (!g.done)
            sheet.text(15, g.reason);
        sheet.date(16, g.resultDate);
        sheet.text(17, g.resultNote);
        if (first)
            outcome();
        sheet.endRow();
        first = false;
    }
}

void BureauXlsxRegister::finish() {
    sheet_->total(u"Итого ИПРА: %1"_qs.arg(documents_));
    sheet_->close();
    sheet_.reset();
}

}  // namespace korvel
