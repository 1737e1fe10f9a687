/*
 * Resolves lists of field names into sort keys and orders record slots by them. The constructor
 * fixes the column, storage kind and direction of each key; compare then reads two records
 * straight from the store, while sort first builds GBK copies of the texts and a compact item per
 * slot. Sorting rearranges only the slot numbers, and the records stay where they are. The store
 * passed in must have the columns of the field list the order was made from.
 */
#include "platform/dataset/recordorder.h"

#include "platform/dataset/dataseterror.h"
#include "platform/text/encoding.h"
#include "platform/text/textcompare.h"
#include "platform/text/trim.h"

#include <algorithm>
#include <bit>

namespace tarvix::dataset {

namespace {

template <typename T> int threeWay(T a, T b)
{
    // Subtracting instead could overflow for 64-bit integers far apart.
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

std::vector<std::string> splitFieldNames(std::string_view names)
{
    std::vector<std::string> out;
    while (true) {
        const std::size_t semi = names.find(';');
        const std::string_view name = text::trimmed(names.substr(0, semi));
        // Empty parts are skipped, so "a;;b;" yields a and b, and an empty list yields no names.
        if (!name.empty())
            out.emplace_back(name);
        if (semi == std::string_view::npos)
            break;
        names.remove_prefix(semi + 1);
    }
    return out;
}

int fieldIndexOf(const std::vector<FieldDef>& fields, std::string_view name)
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (text::sameText(fields[i].name, name))
            return static_cast<int>(i);
    return -1;
}

RecordOrder::RecordOrder(
    const std::vector<FieldDef>& fields, std::string_view names, IndexOptions options, std::string_view descFields)
{
    const std::vector<std::string> descending = splitFieldNames(descFields);
    for (const std::string& name : splitFieldNames(names)) {
        const int index = fieldIndexOf(fields, name);
        if (index < 0)
            throw DataSetError("字段'" + name + "'不存在，不能按它排序");
        const FieldDef& f = fields[static_cast<std::size_t>(index)];
        if (isBlobType(f.type))
            throw DataSetError("字段'" + f.name + "'是二进制数据，不能按它排序");
        // A key is descending if the options say so for the whole order or descFields names it; a
        // name found only in descFields adds no key.
        bool desc = options.descending;
        for (const std::string& d : descending)
            desc = desc || text::sameText(d, name);
        keys_.push_back(
            {static_cast<std::size_t>(index), RecordStore::storageOf(f.type), desc, options.caseInsensitive});
    }
}

int RecordOrder::compare(const RecordStore& store, std::uint32_t a, std::uint32_t b) const
{
    for (const Key& k : keys_) {
        const bool nullA = store.isNull(a, k.column);
        const bool nullB = store.isNull(b, k.column);
        int c;
        if (nullA || nullB) {
            // Null ranks below a value here, and the negation at the end of the loop moves it last
            // for a descending key.
            c = nullA == nullB ? 0 : (nullA ? -1 : 1);
        } else {
            switch (k.storage) {
            case RecordStore::Storage::Integer:
                c = threeWay(store.integer(a, k.column), store.integer(b, k.column));
                break;
            case RecordStore::Storage::Real:
                c = threeWay(store.real(a, k.column), store.real(b, k.column));
                break;
            default:
                c = k.caseInsensitive ? text::compareGbkText(store.bytes(a, k.column), store.bytes(b, k.column))
                                      : text::compareGbk(store.bytes(a, k.column), store.bytes(b, k.column));
                break;
            }
        }
        if (c != 0)
            return k.descending ? -c : c;
    }
    return 0;
}

void RecordOrder::sort(
    const RecordStore& store, std::vector<std::uint32_t>& slots, const std::vector<std::uint32_t>* rank) const
{
    // Without keys all records count as equal, so rank alone decides; with no rank either, the
    // slots stay as they came.
    if (keys_.empty()) {
        if (rank)
            std::sort(
                slots.begin(), slots.end(), [&](std::uint32_t a, std::uint32_t b) { return (*rank)[a] < (*rank)[b]; });
        return;
    }
    // A text comparison converts both sides to GBK; a sort makes millions of them, so each
    // record's text is converted once up front.
    std::vector<std::vector<std::string>> gbk(keys_.size());
    for (std::size_t k = 0; k < keys_.size(); ++k) {
        if (keys_[k].storage != RecordStore::Storage::Bytes)
            continue;
        // Indexed by slot number rather than by place in slots; null and unlisted records keep an
        // empty string that the comparisons do not read.
        gbk[k].resize(store.slotCount());
        for (std::uint32_t slot : slots) {
            if (store.isNull(slot, keys_[k].column))
                continue;
            std::string t(store.bytes(slot, keys_[k].column));
            // Folding precedes the conversion because the second byte of a GBK character can
            // itself lie between a and z.
            if (keys_[k].caseInsensitive)
                for (char& c : t)
                    if (c >= 'a' && c <= 'z')
                        c = static_cast<char>(c - 'a' + 'A');
            const bool ascii
                = std::all_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
            gbk[k][slot] = ascii ? std::move(t) : text::toGb18030(t);
        }
    }
    // Keys before from are taken as already equal, which lets the sort below skip a first key that
    // its head has settled.
    auto compareKeys = [&](std::uint32_t a, std::uint32_t b, std::size_t from) {
        for (std::size_t k = from; k < keys_.size(); ++k) {
            const Key& key = keys_[k];
            const bool nullA = store.isNull(a, key.column);
            const bool nullB = store.isNull(b, key.column);
            int c;
            if (nullA || nullB)
                c = nullA == nullB ? 0 : (nullA ? -1 : 1);
            else if (key.storage == RecordStore::Storage::Integer)
                c = threeWay(store.integer(a, key.column), store.integer(b, key.column));
            else if (key.storage == RecordStore::Storage::Real)
                c = threeWay(store.real(a, key.column), store.real(b, key.column));
            else
                c = gbk[k][a].compare(gbk[k][b]);
            if (c != 0)
                return key.descending ? -c : c;
        }
        return 0;
    };

    // The records are sorted as small items that carry the first key in an order-keeping form -
    // a number whole, a text's first 16 GBK bytes and its length - so most comparisons stay in
    // one contiguous array and only longer texts or further keys look at the records.
    constexpr std::size_t kHeadBytes = 16;
    struct Item {
        std::uint64_t head[2];
        std::uint32_t length; // of a text key
        std::uint32_t slot;
        std::uint32_t tie; // the order equal keys keep
        bool late; // null in descending order, a value in ascending
    };
    const Key& first = keys_.front();
    const bool textFirst = first.storage == RecordStore::Storage::Bytes;
    auto fillHead = [&](std::uint32_t slot, Item& item) {
        switch (first.storage) {
        case RecordStore::Storage::Integer:
            // Flipping the sign bit makes unsigned order match signed order: -1 becomes
            // 0x7FFFFFFFFFFFFFFF and 0 becomes 0x8000000000000000.
            item.head[0] = static_cast<std::uint64_t>(store.integer(slot, first.column)) ^ (std::uint64_t {1} << 63);
            break;
        case RecordStore::Storage::Real: {
            const double d = store.real(slot, first.column);
            // Negative zero equals zero but has other bits, so both are given the same ones.
            const auto bits = std::bit_cast<std::uint64_t>(d == 0 ? 0.0 : d);
            // Negative numbers have all bits inverted, so the larger magnitude comes first, and
            // the others get the top bit set to follow them: -2.0 gives 0x3FFFFFFFFFFFFFFF, -1.0
            // gives 0x400FFFFFFFFFFFFF and 1.0 gives 0xBFF0000000000000.
            item.head[0] = bits >> 63 ? ~bits : bits | (std::uint64_t {1} << 63);
            break;
        }
        case RecordStore::Storage::Bytes: {
            const std::string& t = gbk.front()[slot];
            // The first byte lands in the highest position, so comparing the two words as integers
            // compares the bytes in order; "ab" makes the first word 0x6162000000000000.
            for (std::size_t i = 0; i < kHeadBytes; ++i)
                item.head[i / 8] = (item.head[i / 8] << 8) | (i < t.size() ? static_cast<unsigned char>(t[i]) : 0u);
            item.length = static_cast<std::uint32_t>(std::min<std::size_t>(t.size(), 0xFFFFFFFFu));
            break;
        }
        }
    };
    std::vector<Item> items;
    items.reserve(slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const std::uint32_t slot = slots[i];
        const bool null = store.isNull(slot, first.column);
        // The late flag separates nulls from values before the heads are looked at, so a null does
        // not tie with zero or empty text.
        Item item {{0, 0}, 0, slot, rank ? (*rank)[slot] : static_cast<std::uint32_t>(i), null == first.descending};
        if (!null)
            fillHead(slot, item);
        // Inverting the bits reverses unsigned order, so one ascending comparison serves both
        // directions.
        if (first.descending) {
            item.head[0] = ~item.head[0];
            item.head[1] = ~item.head[1];
            item.length = ~item.length;
        }
        items.push_back(item);
    }
    std::sort(items.begin(), items.end(), [&](const Item& x, const Item& y) {
        if (x.late != y.late)
            return y.late;
        if (x.head[0] != y.head[0])
            return x.head[0] < y.head[0];
        if (x.head[1] != y.head[1])
            return x.head[1] < y.head[1];
        // Equal heads: texts that fit them differ only in length; anything longer is compared whole.
        std::size_t from = 1;
        // Zero padding gives "a" and "a" plus a zero byte the same head, and the length, 1 against
        // 2, puts the shorter first. Descending lengths were inverted, so the limit is tested on
        // the restored values.
        if (textFirst) {
            const std::uint32_t lx = first.descending ? ~x.length : x.length;
            const std::uint32_t ly = first.descending ? ~y.length : y.length;
            if (lx > kHeadBytes || ly > kHeadBytes)
                from = 0;
            else if (x.length != y.length)
                return x.length < y.length;
        }
        if (const int c = compareKeys(x.slot, y.slot, from))
            return c < 0;
        // std::sort does not keep equal items in their order; the tie number does that.
        return x.tie < y.tie;
    });
    for (std::size_t i = 0; i < items.size(); ++i)
        slots[i] = items[i].slot;
}

} // namespace tarvix::dataset
