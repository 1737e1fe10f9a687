#include "platform/dataset/recordorder.h"

#include "platform/dataset/dataseterror.h"
#include "platform/text/textcompare.h"

namespace tarvix::dataset {

namespace {

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

template <typename T>
int threeWay(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

std::vector<std::string> splitFieldNames(std::string_view names)
{
    std::vector<std::string> out;
    while (true) {
        const std::size_t semi = names.find(';');
        const std::string_view name = trimmed(names.substr(0, semi));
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
        bool desc = options.descending;
        for (const std::string& d : descending)
            desc = desc || text::sameText(d, name);
        keys_.push_back({static_cast<std::size_t>(index), RecordStore::storageOf(f.type), desc, options.caseInsensitive});
    }
}

int RecordOrder::compare(const RecordStore& store, std::uint32_t a, std::uint32_t b) const
{
    for (const Key& k : keys_) {
        const bool nullA = store.isNull(a, k.column);
        const bool nullB = store.isNull(b, k.column);
        int c;
        if (nullA || nullB) {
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

} // namespace tarvix::dataset
