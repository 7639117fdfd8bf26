#pragma once

#include <QString>
#include <QStringList>

namespace korvel {

// `text` with every control character written out (\n, \r, \t, \e, else \xHH or \uHHHH),
// and the characters that reorder or hide text (bidirectional controls, line and paragraph
// separators) too: a file name or a value from a file cannot start a line of its own in a
// log, nor send escape codes to a terminal.
inline QString SafeText(const QString& text) {
    const auto needsEscape = [](char16_t c) {
        return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029 ||
               (c >= 0x200E && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
               (c >= 0x2066 && c <= 0x2069);
    };
    qsizetype i = 0;
    while (i < text.size() && !needsEscape(text[i].unicode()))
        ++i;
    if (i == text.size())
        return text;
    QString safe = text.left(i);
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!needsEscape(c)) {
            safe += QChar(c);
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
