/*
 * Writes a ZIP archive straight into a file, compressing each entry as its data comes. open()
 * writes a header with zeros for the checksum and sizes, write() deflates and counts, and
 * closeEntry() goes back to fill the zeros in. close() then lists the entries in the directory at
 * the end of the file. There is one deflater and the counts go to the last entry, so an entry must
 * be closed before the next is opened.
 */
#include "reports/zip_stream.h"

#include "data/errors.h"
#include "reports/report_export.h"

#include <zlib.h>
#include <QDateTime>

namespace korvel {

namespace {

// The plain ZIP format keeps sizes and offsets in 32 bits, so nothing may go beyond this.
constexpr uint64_t kLimit = 0xffffffffu;
constexpr size_t kOut = 1 << 18;

void le16(QByteArray& b, uint32_t v) {
    b.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

// Lowest byte first: 0x04034b50 goes out as 50 4b 03 04, the "PK" that starts an entry.
void le32(QByteArray& b, uint32_t v) {
    le16(b, v & 0xffff);
    le16(b, v >> 16);
}

// The local time of now as MS-DOS keeps it in an entry.
std::pair<uint32_t, uint32_t> dosNow() {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    // Seconds are kept in twos and years from 1980: 15:30:45 is stored as 15, 30 and 22, and reads
    // back as 15:30:44.
    return {uint32_t((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2)),
            uint32_t(((d.year() - 1980) << 9) | (d.month() << 5) | d.day())};
}

// The fields local and central headers share, from "version needed" to the name's length.
QByteArray common(uint32_t crc, uint64_t packed, uint64_t size, int nameLength) {
    QByteArray b;
    const auto [time, date] = dosNow();
    le16(b, 20);  // version needed: deflate
    le16(b, 0);   // flags: sizes in this header (patched after the data)
    le16(b, 8);   // deflated
    le16(b, time);
    le16(b, date);
    le32(b, crc);
    le32(b, uint32_t(packed));
    le32(b, uint32_t(size));
    le16(b, uint32_t(nameLength));
    le16(b, 0);  // no extra field
    return b;
}

}  // namespace

struct ZipStream::Deflater {
    // Zeroed, so that zlib finds null allocators and uses its own.
    z_stream z{};
};

ZipStream::ZipStream(const QString& path) : path_(path), file_(path) {
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(file_.errorString());
    out_.resize(kOut);
}

ZipStream::~ZipStream() {
    // Still set only when an entry was left open, for instance by an exception midway.
    if (deflater_) {
        deflateEnd(&deflater_->z);
        delete deflater_;
    }
}

void ZipStream::fail(const QString& why) const {
    throw Error(CannotWriteText(path_, why));
}

void ZipStream::put(const QByteArray& bytes) {
    if (file_.write(bytes) != bytes.size())
        fail(file_.errorString());
}

void ZipStream::add(const char* name, const QByteArray& data) {
    open(name);
    write(data.constData(), size_t(data.size()));
    closeEntry();
}

void ZipStream::open(const char* name) {
    Entry e;
    e.name = name;
    // Taken before the header is written: closeEntry() and the directory both need the header's
    // own start.
    e.offset = uint64_t(file_.pos());
    QByteArray header;
    le32(header, 0x04034b50);
    header += common(0, 0, 0, int(e.name.size()));
    header += e.name;
    put(header);
    entries_.push_back(e);
    deflater_ = new Deflater;
    // Negative window bits give a raw deflate stream, without the zlib header and trailer that a
    // ZIP entry must not have.
    if (deflateInit2(&deflater_->z, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        delete deflater_;
        // Cleared before fail() throws, or the destructor would end and delete it again.
        deflater_ = nullptr;
        fail(u"не удалось начать сжатие"_qs);
    }
}

void ZipStream::write(const char* data, size_t size) {
    Entry& e = entries_.back();
    // The checksum is of the data before compression and is carried on from one call to the next.
    e.crc = uint32_t(crc32_z(e.crc, reinterpret_cast<const Bytef*>(data), size));
    e.size += size;
    deflateSome(data, size, false);
}

void ZipStream::deflateSome(const char* data, size_t size, bool last) {
    z_stream& z = deflater_->z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = uInt(size);
    int status;
    do {
        z.next_out = reinterpret_cast<Bytef*>(out_.data());
        z.avail_out = uInt(out_.size());
        status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
        if (status == Z_STREAM_ERROR)
            fail(u"ошибка сжатия"_qs);
        const qint64 n = qint64(out_.size()) - z.avail_out;
        if (n > 0 && file_.write(out_.constData(), n) != n)
            fail(file_.errorString());
        // A full output buffer may mean that more is waiting, so the loop goes round again; the
        // last call goes on until zlib reports the end of the stream. A round that finds nothing
        // to do returns Z_BUF_ERROR, which is no failure here.
        entries_.back().packed += uint64_t(n);
    } while (z.avail_out == 0 || (last && status != Z_STREAM_END));
}

void ZipStream::closeEntry() {
    deflateSome(nullptr, 0, true);
    deflateEnd(&deflater_->z);
    delete deflater_;
    deflater_ = nullptr;
    const Entry& e = entries_.back();
    // Checked before the casts below, which would cut larger values short without a sign.
    if (e.size > kLimit || e.packed > kLimit || uint64_t(file_.pos()) > kLimit)
        fail(u"книга больше 4 ГБ"_qs);
    // The sizes and the checksum into the entry's header, now that they are known.
    const qint64 end = file_.pos();
    QByteArray fields;
    le32(fields, e.crc);
    le32(fields, uint32_t(e.packed));
    le32(fields, uint32_t(e.size));
    // 14 bytes are the signature (4) and the version, flags, method, time and date (2 each); the
    // checksum and sizes follow in the order common() wrote them.
    if (!file_.seek(qint64(e.offset) + 14))
        fail(file_.errorString());
    put(fields);
    // Without going back, the next entry would overwrite this one's data.
    if (!file_.seek(end))
        fail(file_.errorString());
}

void ZipStream::close() {
    const uint64_t start = uint64_t(file_.pos());
    QByteArray directory;
    for (const Entry& e : entries_) {
        le32(directory, 0x02014b50);
        le16(directory, 20);  // made by: MS-DOS, 2.0
        directory += common(e.crc, e.packed, e.size, int(e.name.size()));
        le16(directory, 0);  // no comment
        le16(directory, 0);  // disk
        le16(directory, 0);  // internal attributes
        le32(directory, 0);  // external attributes
        le32(directory, uint32_t(e.offset));
        directory += e.name;
    }
    put(directory);
    if (uint64_t(file_.pos()) > kLimit)
        fail(u"книга больше 4 ГБ"_qs);
    // The end record, by which a reader finds the directory: the number of entries on this disk
    // and in all, then the directory's size and start.
    QByteArray end;
    le32(end, 0x06054b50);
    le16(end, 0);
    le16(end, 0);
    le16(end, uint32_t(entries_.size()));
    le16(end, uint32_t(entries_.size()));
    le32(end, uint32_t(directory.size()));
    le32(end, uint32_t(start));
    le16(end, 0);
    put(end);
    // Flushed first, so that a failure to write out buffered bytes is reported before the file is
    // closed.
    if (!file_.flush())
        fail(file_.errorString());
    file_.close();
    if (file_.error() != QFileDevice::NoError)
        fail(file_.errorString());
}

}  // namespace korvel
