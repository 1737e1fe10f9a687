/*
 * Turns a field list and chosen records into one string in memory, appends a checksum and replaces
 * the target by renaming a finished file over it. Reading loads the whole file, tests length,
 * magic and checksum, then parses the rest through a cursor that checks bounds before each step.
 * Writer and reader walk the same sequence with the same widths, so a change to one needs the
 * matching change in the other.
 */
#include "platform/dataset/datasetfile.h"

#include "platform/dataset/dataseterror.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

namespace tarvix::dataset {

namespace {

// put and Reader::get copy numbers with memcpy and swap nothing, so a big-endian build would write
// and expect reversed numbers.
static_assert(std::endian::native == std::endian::little, "the file layout is written as it lies in memory");

constexpr std::string_view kMagic = "TVXCDS01";

std::uint64_t fnv1a(std::string_view bytes)
{
    std::uint64_t h = 14695981039346656037ull;
    for (char c : bytes) {
        // Through unsigned char, since a negative char would be sign-extended and disturb the
        // upper bits of the hash.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// Callers name T explicitly: it decides how many bytes go into the file, which a deduced type
// could change unnoticed.
template <typename T> void put(std::string& out, T value)
{
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    out.append(raw, sizeof(T));
}

void putBytes(std::string& out, std::string_view bytes)
{
    put<std::uint32_t>(out, static_cast<std::uint32_t>(bytes.size()));
    out.append(bytes);
}

// A cursor over the loaded bytes. need() runs before each advance, so pos_ stays within data_ and
// remaining() cannot wrap below zero. It keeps a view and a reference, so the data and the path
// must outlive it.
class Reader {
public:
    Reader(std::string_view data, const std::filesystem::path& file)
        : data_(data)
        , file_(file)
    { }

    template <typename T> T get()
    {
        need(sizeof(T));
        T value;
        std::memcpy(&value, data_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return value;
    }

    // Returns a view into the loaded file, not a copy; whoever keeps the bytes must copy them, as
    // the callers do with std::string.
    std::string_view bytes()
    {
        const auto size = get<std::uint32_t>();
        need(size);
        const std::string_view b = data_.substr(pos_, size);
        pos_ += size;
        return b;
    }

    std::size_t remaining() const { return data_.size() - pos_; }

    [[noreturn]] void damaged(const std::string& why) const
    {
        throw DataSetError("数据集文件'" + file_.string() + "'已损坏：" + why);
    }

private:
    void need(std::size_t n) const
    {
        // Compares with what is left rather than adding n to pos_, so a huge length from the file
        // cannot overflow the test.
        if (remaining() < n)
            damaged("内容不完整");
    }

    std::string_view data_;
    std::size_t pos_ = 0;
    const std::filesystem::path& file_;
};

} // namespace

void writeDataSetFile(const std::filesystem::path& file, const std::vector<FieldDef>& fields,
    const RecordStore& records, const std::vector<std::uint32_t>& slots)
{
    std::string out(kMagic);
    put<std::uint32_t>(out, static_cast<std::uint32_t>(fields.size()));
    for (const FieldDef& f : fields) {
        putBytes(out, f.name);
        put<std::uint8_t>(out, static_cast<std::uint8_t>(f.type));
        put<std::int32_t>(out, f.size);
        put<std::uint8_t>(out, f.required ? 1 : 0);
    }
    put<std::uint32_t>(out, static_cast<std::uint32_t>(slots.size()));
    // A null cell is its marker byte alone. A record holding a null and an integer takes 1 + 1 + 8
    // = 10 bytes, so records have no fixed length and can be found only by reading in order.
    for (std::uint32_t slot : slots) {
        for (std::size_t c = 0; c < fields.size(); ++c) {
            if (records.isNull(slot, c)) {
                put<std::uint8_t>(out, 0);
                continue;
            }
            put<std::uint8_t>(out, 1);
            switch (records.storage(c)) {
            case RecordStore::Storage::Integer:
                put<std::int64_t>(out, records.integer(slot, c));
                break;
            case RecordStore::Storage::Real:
                put<double>(out, records.real(slot, c));
                break;
            case RecordStore::Storage::Bytes:
                putBytes(out, records.bytes(slot, c));
                break;
            }
        }
    }
    // The hash is computed before put appends anything, so it covers all earlier bytes and not
    // itself.
    put<std::uint64_t>(out, fnv1a(out));

    // The temporary file lies beside the target, which keeps the rename within one directory:
    // "a.dat" is first written as "a.dat.saving".
    std::filesystem::path temporary = file;
    temporary += ".saving";
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        stream.write(out.data(), static_cast<std::streamsize>(out.size()));
        // Closing flushes what is still buffered, so the test after it catches a failed open,
        // write or flush alike.
        stream.close();
        if (!stream) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw DataSetError("无法写入数据集文件'" + file.string() + "'");
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, file, error);
    if (error) {
        // The error_code form of remove does not throw, so a failed clean-up cannot replace the
        // message about the save.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw DataSetError("无法写入数据集文件'" + file.string() + "'：" + error.message());
    }
}

DataSetFileContent readDataSetFile(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        throw DataSetError("无法打开数据集文件'" + file.string() + "'");
    const std::string data((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad())
        throw DataSetError("无法读取数据集文件'" + file.string() + "'");

    // The length test asks for at least 16 bytes, 8 of magic and 8 of checksum, so the subtraction
    // that finds the body cannot wrap.
    if (data.size() < kMagic.size() + sizeof(std::uint64_t)
        || std::string_view(data).substr(0, kMagic.size()) != kMagic)
        throw DataSetError("文件'" + file.string() + "'不是数据集文件");
    const std::string_view body = std::string_view(data).substr(0, data.size() - sizeof(std::uint64_t));
    std::uint64_t stored;
    std::memcpy(&stored, data.data() + body.size(), sizeof stored);
    if (stored != fnv1a(body))
        throw DataSetError("数据集文件'" + file.string() + "'已损坏：校验和不符");

    Reader in(body.substr(kMagic.size()), file);
    DataSetFileContent content;
    const auto fieldCount = in.get<std::uint32_t>();
    // A field takes at least 10 bytes (4 + 1 + 4 + 1), so a count above the bytes left is surely
    // wrong and is refused before the loop starts.
    if (fieldCount > in.remaining())
        in.damaged("字段数不可能是" + std::to_string(fieldCount));
    std::vector<FieldType> types;
    for (std::uint32_t i = 0; i < fieldCount; ++i) {
        FieldDef f;
        f.name = std::string(in.bytes());
        const auto type = in.get<std::uint8_t>();
        // Refuses the ordinal of Variant and whatever lies above it before the number is cast to
        // FieldType.
        if (type >= static_cast<std::uint8_t>(FieldType::Variant))
            in.damaged("字段'" + f.name + "'的类型编号" + std::to_string(type) + "无效");
        f.type = static_cast<FieldType>(type);
        f.size = in.get<std::int32_t>();
        f.required = (in.get<std::uint8_t>() & 1) != 0;
        types.push_back(f.type);
        content.fields.push_back(std::move(f));
    }
    content.records = RecordStore(types);
    const auto recordCount = in.get<std::uint32_t>();
    // Every cell takes at least its marker byte.
    if (fieldCount > 0 && recordCount > in.remaining() / fieldCount)
        in.damaged("记录数不可能是" + std::to_string(recordCount));
    content.records.reserve(recordCount);
    for (std::uint32_t r = 0; r < recordCount; ++r) {
        const std::uint32_t slot = content.records.addSlot();
        for (std::size_t c = 0; c < types.size(); ++c) {
            const auto marker = in.get<std::uint8_t>();
            if (marker == 0)
                continue;
            if (marker != 1)
                in.damaged("第" + std::to_string(r + 1) + "条记录的标记无效");
            const FieldDef& f = content.fields[c];
            switch (RecordStore::storageOf(f.type)) {
            case RecordStore::Storage::Integer: {
                const auto v = in.get<std::int64_t>();
                // The stored integer is wrapped in the Variant kind that suits the field: any
                // non-zero number becomes true, and 15000 in a Currency or BCD field becomes 1.5,
                // being units rather than whole money.
                if (f.type == FieldType::Boolean)
                    content.records.set(slot, c, Variant(v != 0));
                else if (f.type == FieldType::Currency || f.type == FieldType::BCD)
                    content.records.set(slot, c, Variant(Currency {v}));
                else
                    content.records.set(slot, c, Variant(v));
                break;
            }
            case RecordStore::Storage::Real: {
                const auto v = in.get<double>();
                content.records.set(slot, c, f.type == FieldType::Float ? Variant(v) : Variant::dateTime(v));
                break;
            }
            case RecordStore::Storage::Bytes:
                content.records.set(slot, c, Variant(std::string(in.bytes())));
                break;
            }
        }
    }
    // Leftover bytes mean that the counts and the content disagree, even though the checksum
    // matched.
    if (in.remaining() != 0)
        in.damaged("记录之后还有多余的内容");
    return content;
}

} // namespace tarvix::dataset
