#pragma once

#include <QString>
#include <QStringList>

namespace korvel {

// `text` with every control character written out (\n, \r, \t, \e, else \xHH or \uHHHH),
// and the characters that reorder or hide text (bidirectional controls, line and paragraph
// separators) too: a file name or a value from a file cannot start a line of its own in a
// log, nor send escape codes to a terminal. A byte of a file name that is not UTF-8 (held
// as a lone surrogate, see platform/file_names.h) is written as \xHH, the byte itself.
inline QString SafeText(const QString& text) {
    const auto lone = [&text](qsizetype i) {
        const QChar c = text[i];
        return (c.isHighSurrogate() && (i + 1 == text.size() || !text[i + 1].isLowSurrogate())) ||
               (c.isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate()));
    };
    const auto needsEscape = [&](qsizetype i) {
        const char16_t c = text[i].unicode();
        return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029 ||
               (c >= 0x200E && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
               (c >= 0x2066 && c <= 0x2069) || (c >= 0xD800 && c <= 0xDFFF && lone(i));
    };
    qsizetype i = 0;
    while (i < text.size() && !needsEscape(i))
        ++i;
    if (i == text.size())
        return text;
    QString safe = text.left(i);
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!needsEscape(i)) {
            safe += QChar(c);
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            safe += u"\\x"_qs + QString::number(c - 0xDC00, 16);
        } else if (c == u'\n') {
            safe += u"\\n"_qs;
        } else if (c == u'\r') {
            safe += u"\\r"_qs;
        } else if (c == u'\t') {
            safe += u"\\t"_qs;
        } else if (c == 0x1B) {
            safe += u"\\e"_qs;
        } else if (c < 0x100) {
            safe += u"\\x"_qs + QString::number(c, 16).rightJustified(2, u'0');
        } else {
            safe += u"\\u"_qs + QString::number(c, 16).rightJustified(4, u'0');
        }
    }
    return safe;
}

// A message of several lines: each line made safe, the line breaks kept.
inline QString SafeLines(const QString& text) {
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line = SafeText(line);
    return lines.join(u'\n');
}

}  // namespace korvel
