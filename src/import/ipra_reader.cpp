#include "import/ipra_reader.h"

#include "import/content_hash.h"
#include "import/ipra_refused.h"
#include "platform/file_names.h"
#include "platform/system_error.h"
#include "records/bounded_text.h"

#include <QElapsedTimer>
#include <QFile>
#include <QXmlStreamReader>
#include <new>
#include <utility>
#include <vector>

namespace korvel {
namespace {

struct IpraText {
    QString key;
    QString value;
};

bool isXmlBlank(QStringView text) {
    for (const QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') {
            return false;
        }
    }
    return true;
}

IpraReadResult parseFailure(const QXmlStreamReader& xml) {
    return {IpraReadResult::Status::ParseFailed, QStringLiteral("%1 (строка %2, позиция %3)")
                                                     .arg(xml.errorString())
                                                     .arg(xml.lineNumber())
                                                     .arg(xml.columnNumber())};
}

// Gathers the texts of a document as a walk over its DOM tree would meet them, each with
// its path key. The key of a text starts below the nearest enclosing tIPRA.
class IpraTextCollector {
  public:
    // With `onlyKey` set, keeps only the texts of that key.
    explicit IpraTextCollector(QStringView onlyKey = {}) : onlyKey_(onlyKey) {
        texts_.reserve(256);
    }

    IpraReadResult collect(const QByteArray& document, const IpraReadLimits& limits) {
        if (MostAttributesOnAnElement(document, limits.maxAttributes) > limits.maxAttributes) {
            return {IpraReadResult::Status::Refused,
                    u"у элемента больше %1 атрибутов"_qs.arg(limits.maxAttributes)};
        }
        QElapsedTimer clock;
        clock.start();
        QXmlStreamReader xml(document);
        QString refusal;
        for (unsigned tokens = 1; !xml.atEnd(); ++tokens) {
            if (tokens % 1024 == 1 && clock.elapsed() >= limits.maxParseMs) {
                return {IpraReadResult::Status::Refused,
                        u"разбор файла длится дольше %1 с"_qs.arg(limits.maxParseMs / 1000.0)};
            }
            switch (xml.readNext()) {
                case QXmlStreamReader::StartElement:
                    endText();
                    if (!sawRoot_ && xml.qualifiedName() != kIpraRootName) {
                        refusal = QStringLiteral("корневой элемент «%1», а не «%2»")
                                      .arg(xml.qualifiedName(), kIpraRootName);
                    }
                    sawRoot_ = true;
                    openElement(xml.qualifiedName());
                    break;
                case QXmlStreamReader::EndElement:
                    endText();
                    closeElement();
                    break;
                case QXmlStreamReader::Characters:
                    // Plain text, CDATA sections and the pieces around entity references,
                    // comments and processing instructions are one value: a surname broken
                    // by a comment is read whole, not as its last piece.
                    text_ += xml.text();
                    break;
                case QXmlStreamReader::Comment:
                case QXmlStreamReader::ProcessingInstruction:
                    break;
                case QXmlStreamReader::EntityReference:
                    // An entity the reader does not expand (an external one) would leave a
                    // hole in the value, or an empty one: the file is refused instead.
                    if (refusal.isEmpty()) {
                        refusal =
                            u"элемент «%1» ссылается на сущность «%2», которая не "
                            "раскрывается"_qs.arg(openPath(), xml.name());
                    }
                    break;
                case QXmlStreamReader::DTD:
                    // The parser drops a reference to an external entity without a word (it
                    // never fetches one): the value where it stands would come out empty.
                    for (const QXmlStreamEntityDeclaration& entity : xml.entityDeclarations()) {
                        if (refusal.isEmpty() &&
                            (!entity.systemId().isEmpty() || !entity.publicId().isEmpty())) {
                            refusal =
                                u"документ объявляет внешнюю сущность «%1», которая не "
                                "раскрывается"_qs.arg(entity.name());
                        }
                    }
                    break;
                case QXmlStreamReader::Invalid:
                    break;  // the loop ends with the error set
                default:
                    endText();
                    break;
            }
        }
        if (xml.hasError()) {
            return parseFailure(xml);
        }
        if (!refusal.isEmpty()) {
            return {IpraReadResult::Status::Refused, refusal};
        }
        return {};
    }

    const std::vector<IpraText>& texts() const noexcept { return texts_; }

  private:
    // The path key of the element open now.
    QString openPath() const {
        const qsizetype start = keyStarts_.empty() ? 0 : keyStarts_.back();
        return QStringView(path_).mid(start).toString();
    }

    void openElement(QStringView name) {
        openSizes_.push_back(path_.size());
        path_ += name;
        if (name == kIpraRootName) {
            keyStarts_.push_back(path_.size());
        }
    }

    void closeElement() {
        // Open elements end at strictly growing path sizes, so this is the tIPRA's own end.
        if (!keyStarts_.empty() && keyStarts_.back() == path_.size()) {
            keyStarts_.pop_back();
        }
        path_.truncate(openSizes_.back());
        openSizes_.pop_back();
    }

    void endText() {
        if (text_.isEmpty()) {
            return;
        }
        // Blank runs are what MSXML drops by default; with no tIPRA above (a refused file)
        // there is no key to give.
        if (!keyStarts_.empty() && !isXmlBlank(text_)) {
            QStringView key = QStringView(path_).mid(keyStarts_.back());
            key = key.left(characterPrefixSize(key, kIpraKeyLimit));
            if (onlyKey_.isNull() || key == onlyKey_) {
                const QStringView value = text_;
                texts_.push_back(
                    {key.toString(),
                     value.left(characterPrefixSize(value, kIpraValueLimit)).toString()});
            }
        }
        text_.truncate(0);  // keeps the buffer: most runs are the blanks between elements
    }

    QStringView onlyKey_;
    bool sawRoot_ = false;
    QString path_;                      // names of the open elements, root first
    std::vector<qsizetype> openSizes_;  // path_ size before each open element's name
    std::vector<qsizetype> keyStarts_;  // path_ size after each open tIPRA's name
    QString text_;                      // the text node being read (a reused buffer)
    std::vector<IpraText> texts_;
};

IpraReadResult deliver(const std::vector<IpraText>& texts, const IpraValueHandler& handler) {
    try {
        for (const IpraText& text : texts) {
            handler(text.key, text.value);
        }
    } catch (const IpraFileRefused& refusal) {
        return {IpraReadResult::Status::Refused, refusal.text()};
    }
    return {};
}

IpraReadResult refused(const QString& why) {
    return {IpraReadResult::Status::Refused, why};
}

QString tooLarge(const IpraReadLimits& limits) {
    return u"файл больше %1 МБ (настройка import/max_file_mb)"_qs.arg(double(limits.maxFileBytes) /
                                                                      (1024 * 1024));
}

IpraReadResult readFile(const QString& path, QByteArray& document, const IpraReadLimits& limits) {
    // Looked at before opening: opening a pipe waits for a writer, and a device never ends.
    // A folder is left to fail at the open, as it always did.
    const FileFacts info = StatFile(path);
    if (info.exists && !info.isFile && !info.isDir) {
        return refused(u"не обычный файл (канал, устройство или сокет)"_qs);
    }
    if (info.isFile && info.size > limits.maxFileBytes) {
        IpraReadResult result = refused(tooLarge(limits));
        result.size = info.size;
        return result;
    }
    QFile file;
    QString openError;
    if (!OpenForReading(file, path, openError)) {
        return {IpraReadResult::Status::ParseFailed,
                QStringLiteral("не удалось открыть файл: %1").arg(openError)};
    }
    // At most one byte past the limit: a file that grew since it was looked at is still
    // refused without being read whole. Asked for its size and one byte more first: a buffer
    // of the limit's size, taken and given back for every file, costs more than the reading.
    const qint64 limit = limits.maxFileBytes + 1;
    const qint64 first = info.isFile ? qMin(limit, info.size + 1) : limit;
    document = file.read(first);
    if (document.size() == first && first < limit && file.error() == QFileDevice::NoError)
        document += file.read(limit - first);  // it grew since
    if (file.error() != QFileDevice::NoError) {
        return {IpraReadResult::Status::ParseFailed, QStringLiteral("не удалось прочитать файл: %1")
                                                         .arg(SystemErrorText(file.errorString()))};
    }
    if (document.size() > limits.maxFileBytes) {
        IpraReadResult result = refused(tooLarge(limits));
        result.size = document.size();
        return result;
    }
    IpraReadResult result;
    result.size = document.size();
    result.sha256 = Sha256Hex(document);
    return result;
}

// The parse's outcome with what the file held.
IpraReadResult withFileFacts(IpraReadResult parsed, const IpraReadResult& loaded) {
    parsed.size = loaded.size;
    parsed.sha256 = loaded.sha256;
    return parsed;
}

IpraReadResult outOfMemory() {
    return refused(u"недостаточно памяти для чтения файла"_qs);
}

}  // namespace

IpraReadResult ReadIpraData(const QByteArray& document, const IpraValueHandler& handler,
                            const IpraReadLimits& limits) {
    try {
        IpraTextCollector collector;
        const IpraReadResult parsed = collector.collect(document, limits);
        return parsed.isRead() ? deliver(collector.texts(), handler) : parsed;
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

IpraReadResult ReadIpraFile(const QString& path, const IpraValueHandler& handler,
                            const IpraReadLimits& limits) {
    try {
        QByteArray document;
        const IpraReadResult loaded = readFile(path, document, limits);
        return loaded.isRead() ? withFileFacts(ReadIpraData(document, handler, limits), loaded)
                               : loaded;
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

IpraReadResult ReadIpraFileFacts(const QString& path, const IpraReadLimits& limits) {
    try {
        QByteArray document;
        return readFile(path, document, limits);
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

IpraReadResult ReadIpraSenderNames(const QString& path, QStringList& names,
                                   const IpraReadLimits& limits) {
    try {
        QByteArray document;
        IpraReadResult result = readFile(path, document, limits);
        if (!result.isRead()) {
            return result;
        }
        IpraTextCollector collector(kSenderNameKey);
        result = collector.collect(document, limits);
        if (result.isRead()) {
            for (const IpraText& text : collector.texts()) {
                names.append(text.value);
            }
        }
        return result;
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

}  // namespace korvel
