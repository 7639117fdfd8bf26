/*
 * Measures how many attributes a document's elements carry without parsing it, and loads the
 * reader's limits from the settings. For the count, the raw bytes are viewed as code units whose
 * width and byte order come from the first four bytes; a scan then goes from one "<" to the next,
 * and helpers step over each construct and return the position after it. The limits start from
 * their defaults, and a key that is present replaces its own.
 */
#include "import/read_limits.h"

#include "data/connection_settings.h"
#include "data/errors.h"

#include <QFileInfo>
#include "data/settings_values.h"

#include <QSettings>

namespace korvel {
namespace {

// The document's text as a sequence of code units of one width, read as numbers: enough to
// find the ASCII markup characters, whatever the encoding.
class Units {
  public:
    explicit Units(const QByteArray& data) : data_(data) {
        // Past the end this gives 0x100, which equals no byte, so a document shorter than four
        // bytes matches no pattern by accident. The four-byte patterns must be tried first: the
        // UTF-32 mark FF FE 00 00 also begins with the UTF-16 mark FF FE.
        const auto b = [&](qsizetype i) { return i < data.size() ? uchar(data[i]) : 0x100; };
        if ((b(0) == 0xFF && b(1) == 0xFE && b(2) == 0 && b(3) == 0) ||
            (b(0) == '<' && b(1) == 0 && b(2) == 0 && b(3) == 0)) {
            width_ = 4;
        } else if ((b(0) == 0 && b(1) == 0 && b(2) == 0xFE && b(3) == 0xFF) ||
                   (b(0) == 0 && b(1) == 0 && b(2) == 0 && b(3) == '<')) {
            width_ = 4;
            bigEndian_ = true;
        } else if ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == '<' && b(1) == 0)) {
            width_ = 2;
        } else if ((b(0) == 0xFE && b(1) == 0xFF) || (b(0) == 0 && b(1) == '<')) {
            width_ = 2;
            bigEndian_ = true;
        }
        // Rounds down, so an incomplete unit at the end is never read.
        size_ = data.size() / width_;
    }

    qsizetype size() const { return size_; }
    char32_t operator[](qsizetype i) const {
        // Zero past the end matches no markup character, so startsWith may run over the end and
        // simply fail.
        if (i >= size_)
            return 0;
        const char* p = data_.constData() + i * width_;
        char32_t v = 0;
        for (int k = 0; k < width_; ++k) {
            const int shift = bigEndian_ ? 8 * (width_ - 1 - k) : 8 * k;
            v |= char32_t(uchar(p[k])) << shift;
        }
        return v;
    }
    bool startsWith(qsizetype i, const char* ascii) const {
        for (; *ascii; ++ascii, ++i) {
            if ((*this)[i] != char32_t(uchar(*ascii)))
                return false;
        }
        return true;
    }
    // The position just after the next `ascii` from i on, or the end.
    qsizetype after(qsizetype i, const char* ascii) const {
        const qsizetype n = qsizetype(qstrlen(ascii));
        for (; i < size_; ++i) {
            if (startsWith(i, ascii))
                return i + n;
        }
        return size_;
    }

  private:
    // Held by reference: the document must outlive this view.
    const QByteArray& data_;
    int width_ = 1;
    bool bigEndian_ = false;
    qsizetype size_ = 0;
};

// From just after "<" of a tag to just after its closing ">", skipping quoted values;
// `equals` counts the "=" outside them, one per attribute, up to one past `stopAbove`.
qsizetype endOfTag(const Units& u, qsizetype i, int& equals, int stopAbove) {
    while (i < u.size()) {
        const char32_t c = u[i++];
        if (c == '>')
            return i;
        if (c == '=') {
            // Leaves in the middle of the tag, which is harmless since the count then exceeds
            // `stopAbove` and ends the caller's loop as well.
            if (++equals > stopAbove)
                return i;
        } else if (c == '"' || c == '\'') {
            // A ">" or "=" inside a quoted value is not markup. With the closing quote missing,
            // `i` ends one past the size, which the callers' `i < u.size()` tests take as the end.
            while (i < u.size() && u[i] != c)
                ++i;
            ++i;
        }
    }
    return i;
}

// A document type declaration, with its internal subset in brackets.
qsizetype endOfDeclaration(const Units& u, qsizetype i) {
    int depth = 0;
    while (i < u.size()) {
        const char32_t c = u[i++];
        // Declarations in the internal subset have a ">" of their own; only one outside the
        // brackets closes the whole, as the last does in <!DOCTYPE a [<!ENTITY b "c">]>.
        if (c == '[') {
            ++depth;
        } else if (c == ']') {
            --depth;
        } else if (c == '>' && depth <= 0) {
            return i;
        } else if (c == '"' || c == '\'') {
            while (i < u.size() && u[i] != c)
                ++i;
            ++i;
        } else if (c == '<' && u.startsWith(i, "!--")) {
            // Comments are stepped over whole, since an apostrophe in one would otherwise open a
            // quoted value and hide the real end.
            i = u.after(i + 3, "-->");
        }
    }
    return i;
}

int positiveSetting(const SettingsValues& settings, const QString& key, const QString& file,
                    int fallback) {
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return fallback;
    // Blanks around the number are allowed; 0, -5, 1.5 and a number too large for int all throw.
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    if (!ok || number <= 0)
        throw SettingsError(
            u"Файл настроек %1, ключ %2: нужно целое число больше нуля"_qs.arg(file, key));
    return number;
}

}  // namespace

int MostAttributesOnAnElement(const QByteArray& document, int stopAbove) {
    const Units u(document);
    int most = 0;
    qsizetype i = 0;
    // The result is at most `stopAbove` + 1: with 1000, an element of 5000 attributes gives 1001.
    while (i < u.size() && most <= stopAbove) {
        if (u[i] != '<') {
            ++i;
            continue;
        }
        ++i;
        if (u.startsWith(i, "!--")) {
            i = u.after(i + 3, "-->");
        } else if (u.startsWith(i, "![CDATA[")) {
            // Tested before the plain "!" so that character data is not scanned as a declaration.
            i = u.after(i + 8, "]]>");
        } else if (u.startsWith(i, "!")) {
            i = endOfDeclaration(u, i + 1);
        } else if (u.startsWith(i, "?")) {
            i = u.after(i + 1, "?>");
        } else {
            int equals = 0;
            i = endOfTag(u, i, equals, stopAbove);
            most = qMax(most, equals);
        }
    }
    return most;
}

IpraReadLimits LoadReadLimits(const QString& settingsFile) {
    return LoadReadLimits(SettingsValues::Read(settingsFile));
}

IpraReadLimits LoadReadLimits(const SettingsValues& settings) {
    IpraReadLimits limits;
    if (!settings.exists())
        return limits;
    const QString settingsFile = settings.path();
    // The default goes in as whole megabytes (20) and comes back multiplied. Widening to qint64
    // before multiplying matters: 4096 MB does not fit in an int.
    limits.maxFileBytes = qint64(positiveSetting(settings, u"import/max_file_mb"_qs, settingsFile,
                                                 int(limits.maxFileBytes / (1024 * 1024)))) *
                          1024 * 1024;
    limits.maxParseMs = qint64(positiveSetting(settings, u"import/max_parse_seconds"_qs,
                                               settingsFile, int(limits.maxParseMs / 1000))) *
                        1000;
    return limits;
}

IpraReadLimits ConfiguredReadLimits(const QStringList& arguments,
                                    const QProcessEnvironment& environment) {
    return LoadReadLimits(settingsFilePath(parseCommandLine(arguments), environment));
}

}  // namespace korvel
