// The texts of a text column: each stored once in the column's bytes behind its length, and
// pooled while the column repeats them.
#include "data/row_store.h"

#include <algorithm>
#include <functional>

namespace korvel {

namespace {

// Texts are pooled while a column repeats them: a trial of its first texts
// decides, and the pool stops growing at a size that stays cheap to look in.
constexpr size_t kPoolTrial = 256;
constexpr size_t kPoolMax = 8192;

}  // namespace

std::string_view RowStore::textAt(const std::vector<char>& bytes, std::uint32_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    size_t size = 0;
    for (int shift = 0;; shift += 7) {
        const unsigned char b = *p++;
        size |= size_t(b & 0x7F) << shift;
        if (!(b & 0x80))
            break;
    }
    return {reinterpret_cast<const char*>(p), size};
}

std::uint32_t RowStore::TextPool::find(const std::vector<char>& bytes, std::string_view text,
                                       size_t hash) const {
    if (places.empty())
        return kNullText;
    const size_t mask = places.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const auto& [h, at] = places[i];
        if (at == kNullText)
            return kNullText;
        if (h == hash && textAt(bytes, at) == text)
            return at;
    }
}

void RowStore::TextPool::insert(size_t hash, std::uint32_t at) {
    if ((size + 1) * 2 > places.size()) {
        std::vector<std::pair<size_t, std::uint32_t>> old(std::max<size_t>(64, places.size() * 2),
                                                          {0, kNullText});
        old.swap(places);
        size = 0;
        for (const auto& [h, a] : old)
            if (a != kNullText)
                insert(h, a);
    }
    const size_t mask = places.size() - 1;
    size_t i = hash & mask;
    while (places[i].second != kNullText)
        i = (i + 1) & mask;
    places[i] = {hash, at};
    ++size;
}

void RowStore::appendText(Column& c, std::string_view utf8) {
    size_t hash = 0;
    if (c.pooling) {
        ++c.textsSeen;
        hash = std::hash<std::string_view>{}(utf8);
        if (const std::uint32_t at = c.pool.find(c.bytes, utf8, hash); at != kNullText) {
            c.at.push_back(at);
            return;
        }
    }
    const size_t at = c.bytes.size();
    if (at + utf8.size() + 10 >= kNullText) {
        // Past what a 4-byte place can reach: this column keeps QVariants from now on.
        becomeAny(c);
        c.any.push_back(QVariant(QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))));
        return;
    }
    size_t size = utf8.size();
    do {
        const unsigned char b = size & 0x7F;
        size >>= 7;
        c.bytes.push_back(char(size ? b | 0x80 : b));
    } while (size);
    c.bytes.insert(c.bytes.end(), utf8.begin(), utf8.end());
    c.at.push_back(std::uint32_t(at));
    if (!c.pooling)
        return;
    if (c.pool.size < kPoolMax)
        c.pool.insert(hash, std::uint32_t(at));
    if (c.textsSeen >= kPoolTrial && c.pool.size * 2 > c.textsSeen) {
        c.pooling = false;
        c.pool = TextPool();
    }
}

}  // namespace korvel
