#pragma once

#include <QString>
#include <QStringView>

namespace korvel {

// How many UTF-16 code units the first `count` characters of `text` take. A character is a
// code point: a surrogate pair counts once and is never cut in two.
inline qsizetype characterPrefixSize(QStringView text, qsizetype count) {
    if (text.size() <= count) {
        return text.size();  // never more characters than code units
    }
    qsizetype units = 0;
    for (qsizetype characters = 0; characters < count && units < text.size(); ++characters) {
        const bool pair = text[units].isHighSurrogate() && units + 1 < text.size() &&
                          text[units + 1].isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return units;
}

// How many characters `text` holds, a surrogate pair counting once.
inline qsizetype characterCount(QStringView text) {
    qsizetype characters = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++characters) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return characters;
}

// The first `count` characters of `text` (all of it when it is no longer).
inline QString leftCharacters(const QString& text, qsizetype count) {
    const qsizetype size = characterPrefixSize(text, count);
    return size == text.size() ? text : text.left(size);
}

// A text field with a fixed capacity: assigning a longer value keeps its first N characters
// and drops the rest silently. The capacities match the database columns, which count
// characters, so the text stays Unicode: a character outside Windows-1251 is kept as it is.
template <qsizetype N>
class BoundedText {
  public:
    static constexpr qsizetype kCapacity = N;

    BoundedText() = default;
    explicit BoundedText(const QString& text) : text_(leftCharacters(text, N)) {}

    BoundedText& operator=(const QString& text) {
        text_ = leftCharacters(text, N);
        return *this;
    }

    const QString& text() const noexcept { return text_; }
    bool isEmpty() const noexcept { return text_.isEmpty(); }

    friend bool operator==(const BoundedText&, const BoundedText&) = default;
    friend bool operator==(const BoundedText& field, const QString& text) {
        return field.text_ == text;
    }

  private:
    QString text_;
};

}  // namespace korvel
