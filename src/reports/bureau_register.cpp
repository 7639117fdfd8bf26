// Written straight from the read model through libxlsxwriter, row by row in constant-memory
// mode: the register of a region's year is tens of thousands of rows, and no copy of them
// is made on the way.
#include "reports/bureau_register.h"

#include "data/days.h"
#include "data/errors.h"
#include "records/ipra_results.h"
#include "reports/bureau_texts.h"
#include "reports/report_export.h"

#include <xlsxwriter.h>

#include <memory>

namespace korvel {

namespace {

struct BookCloser {
    void operator()(lxw_workbook* w) const {
        if (w)
            workbook_close(w);
    }
};

enum class Kind { Text, Date, Number };

struct Column {
    QString title;
    Kind kind;
    double width;  // in characters
};

const std::vector<Column>& columns() {
    static const std::vector<Column> c{
        {u"№ ИПРА"_qs, Kind::Text, 16},
        {u"Дата выдачи"_qs, Kind::Date, 11},
        {u"Срок окончания"_qs, Kind::Date, 11},
        {u"Протокол МСЭ"_qs, Kind::Text, 22},
        {u"Бюро, выдавшее ИПРА"_qs, Kind::Text, 30},
        {u"ФИО"_qs, Kind::Text, 32},
        {u"Дата рождения"_qs, Kind::Date, 11},
        {u"СНИЛС"_qs, Kind::Text, 15},
        {u"Ответственная организация"_qs, Kind::Text, 34},
        {u"Группа мероприятий"_qs, Kind::Text, 30},
        {u"Назначено с"_qs, Kind::Date, 11},
        {u"Назначено по"_qs, Kind::Date, 11},
        {u"Проведено мероприятий"_qs, Kind::Number, 12},
        {u"Проведённые мероприятия (исполнитель, дата)"_qs, Kind::Text, 60},
        {u"Результат"_qs, Kind::Text, 14},
        {u"Причина невыполнения"_qs, Kind::Text, 34},
        {u"Дата результата"_qs, Kind::Date, 11},
        {u"Комментарий к результату"_qs, Kind::Text, 30},
        {u"Восстановление нарушенных функций"_qs, Kind::Text, 22},
        {u"Компенсация утраченных либо отсутствующих функций"_qs, Kind::Text, 22},
        {u"Комментарий к итогу"_qs, Kind::Text, 30},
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

}  // namespace

class RegisterSheet {
  public:
    explicit RegisterSheet(const QString& path) : path_(path) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        book_.reset(workbook_new_opt(path.toUtf8().constData(), &options));
        if (!book_)
            throw Error(CannotWriteText(path, u"не удалось создать книгу"_qs));
        sheet_ = workbook_add_worksheet(book_.get(), "Реестр");
        if (!sheet_)
            throw Error(CannotWriteText(path, u"не удалось создать лист"_qs));
        heading_ = workbook_add_format(book_.get());
        format_set_bold(heading_);
        format_set_font_size(heading_, 12);
        header_ = workbook_add_format(book_.get());
        format_set_bold(header_);
        format_set_text_wrap(header_);
        format_set_align(header_, LXW_ALIGN_VERTICAL_TOP);
        format_set_bottom(header_, LXW_BORDER_THIN);
        date_ = workbook_add_format(book_.get());
        format_set_num_format(date_, "dd.mm.yyyy");
        format_set_align(date_, LXW_ALIGN_VERTICAL_TOP);
        bold_ = workbook_add_format(book_.get());
        format_set_bold(bold_);
        text_ = workbook_add_format(book_.get());
        format_set_text_wrap(text_);
        format_set_align(text_, LXW_ALIGN_VERTICAL_TOP);
        for (size_t c = 0; c < columns().size(); ++c)
            check(worksheet_set_column(sheet_, lxw_col_t(c), lxw_col_t(c), columns()[c].width,
                                       nullptr));
    }

    void headingLine(const QString& text, bool title) {
        check(worksheet_write_string(sheet_, row_++, 0, text.toUtf8().constData(),
                                     title ? heading_ : nullptr));
    }

    void titles() {
        ++row_;  // a blank row before the table
        for (size_t c = 0; c < columns().size(); ++c)
            check(worksheet_write_string(sheet_, row_, lxw_col_t(c),
                                         columns()[c].title.toUtf8().constData(), header_));
        worksheet_freeze_panes(sheet_, row_ + 1, 0);
        worksheet_autofilter(sheet_, row_, 0, row_, lxw_col_t(columns().size() - 1));
        ++row_;
    }

    // One row: a value per column, an invalid QVariant for an empty cell.
    void add(const std::vector<QVariant>& values) {
        for (size_t c = 0; c < values.size(); ++c) {
            const QVariant& v = values[c];
            if (!v.isValid())
                continue;
            const lxw_col_t col = lxw_col_t(c);
            if (v.typeId() == QMetaType::QDate) {
                // The system's day count is the spreadsheet's own serial day.
                check(worksheet_write_number(sheet_, row_, col, double(dayOfDate(v.toDate())),
                                             date_));
            } else if (v.typeId() == QMetaType::Int) {
                check(worksheet_write_number(sheet_, row_, col, v.toInt(), text_));
            } else {
                const QString s = v.toString();
                if (!s.isEmpty())
                    check(worksheet_write_string(sheet_, row_, col, s.toUtf8().constData(), text_));
            }
        }
        ++row_;
    }

    // A line under the table.
    void total(const QString& text) {
        ++row_;
        check(worksheet_write_string(sheet_, row_++, 0, text.toUtf8().constData(), bold_));
    }

    void close() {
        const lxw_error closed = workbook_close(book_.release());
        if (closed != LXW_NO_ERROR)
            throw Error(CannotWriteText(path_, QString::fromUtf8(lxw_strerror(closed))));
    }

  private:
    void check(lxw_error e) const {
        if (e != LXW_NO_ERROR)
            throw Error(CannotWriteText(path_, QString::fromUtf8(lxw_strerror(e))));
    }

    QString path_;
    std::unique_ptr<lxw_workbook, BookCloser> book_;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* heading_ = nullptr;
    lxw_format* header_ = nullptr;
    lxw_format* date_ = nullptr;
    lxw_format* text_ = nullptr;
    lxw_format* bold_ = nullptr;
    lxw_row_t row_ = 0;
};

namespace {

QVariant date(const QDate& d) {
    return d.isValid() ? QVariant(d) : QVariant();
}

}  // namespace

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
    const auto row = [&](bool first, const std::vector<QVariant>& group) {
        const QVariant none;
        std::vector<QVariant> values{
            d.number,
            first ? date(d.issued) : none,
            first ? (d.endless ? QVariant(u"бессрочно"_qs) : date(d.ends)) : none,
            first ? QVariant(BureauProtocolText(d)) : none,
            first ? QVariant(d.sender) : none,
            BureauPersonName(d.person),
            first ? date(d.person.birthDate) : none,
            d.person.snils,
            d.organisation};
        values.insert(values.end(), group.begin(), group.end());
        if (first)
            values.insert(values.end(),
                          {OutcomeText(d.recover), OutcomeText(d.compens), d.outcomeNote});
        sheet.add(values);
    };
    if (d.groups.empty())
        row(true, std::vector<QVariant>(9));
    bool first = true;
    for (const BureauGroup& g : d.groups) {
        row(first, {g.caption, date(g.from), date(g.to), int(g.events.size()), eventsText(g),
                    g.done ? u"Выполнено"_qs : u"Не выполнено"_qs,
                    g.done ? QVariant() : QVariant(g.reason), date(g.resultDate), g.resultNote});
        first = false;
    }
}

void BureauXlsxRegister::finish() {
    sheet_->total(u"Итого ИПРА: %1"_qs.arg(documents_));
    sheet_->close();
    sheet_.reset();
}

}  // namespace korvel
