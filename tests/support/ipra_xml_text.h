/*
 * Builds one XML document in a growing string, strictly from top to bottom. Callers nest open and
 * close around the calls that write values, then take the bytes with toUtf8. The nesting depth is
 * kept only as a number, with no record of the open names, so each open needs a matching close
 * with the same name in reverse order.
 */
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringView>

namespace korvel {

// Writes an XML document the way the IPRA sources do: two-space indentation, empty
// elements as <Name />, quotes in texts raw or as &quot;.
class IpraXmlText {
  public:
    explicit IpraXmlText(bool quotesAsEntities) : quotesAsEntities_(quotesAsEntities) {
        text_.reserve(12 * 1024);
        text_ += QStringView(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    }

    // The attributes go in exactly as given, without escaping, so the caller passes finished
    // name="value" text.
    void open(QStringView name, QStringView attributes = {}) {
        indent();
        text_ += u'<';
        text_ += name;
        if (!attributes.isEmpty()) {
            text_ += u' ';
            text_ += attributes;
        }
        text_ += QStringView(u">\n");
        ++depth_;
    }

    // The depth drops before the indent is written, so the end tag lines up with its start tag:
    // opened at depth 1, both get two blanks.
    void close(QStringView name) {
        --depth_;
        indent();
        text_ += QStringView(u"</");
        text_ += name;
        text_ += QStringView(u">\n");
    }

    // An empty value is written as an empty element, as the sources do.
    void leaf(QStringView name, const QString& value) {
        indent();
        text_ += u'<';
        text_ += name;
        if (value.isEmpty()) {
            text_ += QStringView(u" />\n");
            return;
        }
        text_ += u'>';
        text_ += escaped(value);
        text_ += QStringView(u"</");
        text_ += name;
        text_ += QStringView(u">\n");
    }

    // An invalid date turns into an empty string and so becomes an empty element.
    void leaf(QStringView name, const QDate& date) {
        leaf(name, date.toString(QStringLiteral("yyyy-MM-dd")));
    }
    void leaf(QStringView name, int number) { leaf(name, QString::number(number)); }
    void flag(QStringView name, bool value) {
        leaf(name, value ? QStringLiteral("true") : QStringLiteral("false"));
    }

    void nil(QStringView name) {
        indent();
        text_ += u'<';
        text_ += name;
        text_ += QStringView(u" xsd:nil=\"true\" />\n");
    }

    // A code with its caption, as every classifier is written.
    void coded(QStringView name, int id, const QString& value) {
        open(name);
        leaf(u"ct:Id", id);
        leaf(u"ct:Value", value);
        close(name);
    }

    QByteArray toUtf8() const { return text_.toUtf8(); }

  private:
    void indent() { text_.append(QString(2 * depth_, u' ')); }

    QString escaped(const QString& value) const {
        QString text = value;
        // The ampersand must go first: done later, it would turn the &lt; made from < into
        // &amp;lt;.
        text.replace(u'&', QStringLiteral("&amp;"));
        text.replace(u'<', QStringLiteral("&lt;"));
        text.replace(u'>', QStringLiteral("&gt;"));
        if (quotesAsEntities_) {
            text.replace(u'"', QStringLiteral("&quot;"));
        }
        return text;
    }

    bool quotesAsEntities_;
    int depth_ = 0;
    QString text_;
};

}  // namespace korvel
