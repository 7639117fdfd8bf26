#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <vector>

namespace korvel {

// A ZIP archive written front to back, an entry deflated as its bytes come: a book's sheet of
// a hundred megabytes is compressed beside its making, in small pieces, never held whole.
// The fastest deflate level: a sheet's XML repeats itself so much that the higher levels
// gain a few per cent of size for several times the time. No ZIP64: an archive or an entry
// past 4 GB is refused. Every failure is an Error naming the file.
class ZipStream {
  public:
    explicit ZipStream(const QString& path);
    ~ZipStream();
    ZipStream(const ZipStream&) = delete;
    ZipStream& operator=(const ZipStream&) = delete;

    // An entry whole.
    void add(const char* name, const QByteArray& data);
    // An entry in pieces: open(), write()…, closeEntry().
    void open(const char* name);
    void write(const char* data, size_t size);
    void closeEntry();
    // The central directory; the file closed.
    void close();

  private:
    struct Entry {
        QByteArray name;
        uint32_t crc = 0;
        uint64_t packed = 0;
        uint64_t size = 0;
        uint64_t offset = 0;
    };
    void deflateSome(const char* data, size_t size, bool last);
    void put(const QByteArray& bytes);
    [[noreturn]] void fail(const QString& why) const;

    QString path_;
    QFile file_;
    std::vector<Entry> entries_;
    struct Deflater;
    Deflater* deflater_ = nullptr;  // of the open entry
    QByteArray out_;
};

}  // namespace korvel
