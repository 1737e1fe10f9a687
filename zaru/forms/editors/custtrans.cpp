#include "zaru/forms/editors/custtrans.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/numbertext.h"
#include "platform/text/sqlquote.h"
#include "platform/text/trim.h"

#include <limits>

using tarvix::text::quoted;

std::vector<TCustTrans::TItem> TCustTrans::Items(
    TDataSet* FunctionRows, const std::string& ReceiptType, std::int32_t KeyNo, const std::string& DatasetName)
{
    std::vector<TItem> items;
    // Key 0 gives no items, so a link never carries OriginNo=0.
    if (KeyNo == 0 || !FunctionRows || !FunctionRows->active() || FunctionRows->isEmpty()
        || !FunctionRows->findField("vTransName"))
        return items;
    FunctionRows->first();
    // An empty caption in the first row means no items at all, even if later rows have one;
    // further down, an empty caption skips only its own row.
    if (FunctionRows->fieldByName("vTransName").asString().empty())
        return items;
    for (; !FunctionRows->eof(); FunctionRows->next()) {
        const std::string caption = FunctionRows->fieldByName("vTransName").asString();
        if (caption.empty())
            continue;
        const tarvix::dataset::Field* app = FunctionRows->findField("vTransApplink");
        items.push_back({caption, Link(app ? app->asString() : std::string(), ReceiptType, KeyNo, DatasetName)});
    }
    // The loop leaves the caller's dataset at its end, so it goes back to the first row.
    FunctionRows->first();
    return items;
}

std::string TCustTrans::Link(
    const std::string& AppLink, const std::string& ReceiptType, std::int32_t KeyNo, const std::string& DatasetName)
{
    return "app://" + AppLink + "?Action=INSERT" + "&OriginType=" + ReceiptType + "&OriginNo=" + std::to_string(KeyNo)
        + "&OriginDataset=" + DatasetName;
}

// Matches a transfer in either direction: for type A, key 5 and caption B, both A/5 to B and B to
// A/5 count.
std::string TCustTrans::RepeatSQL(const std::string& ReceiptType, std::int32_t KeyNo, const std::string& Caption)
{
    const std::string key = std::to_string(KeyNo);
    return " Select 1 from Sys_CustomerTrans where (vCustomerType1=" + quoted(ReceiptType) + " and iCustomerNo1= " + key
        + " and vCustomerType2=" + quoted(Caption) + " ) " + " or ( vCustomerType2=" + quoted(ReceiptType)
        + " and iCustomerNo2= " + key + " and vCustomerType1=" + quoted(Caption) + " ) ";
}

std::string TCustTrans::RecordSQL(const std::string& DeleteAfterTrans, const std::string& OriginType,
    std::int32_t OriginNo, const std::string& ReceiptType, std::int32_t KeyNo)
{
    const std::string origin = std::to_string(OriginNo);
    const std::string key = std::to_string(KeyNo);
    // Only the exact text "是" picks the procedure; anything else, empty included, inserts a row
    // that RepeatSQL can find.
    if (DeleteAfterTrans == "是")
        return " EXEC SP_TransDataObjects " + quoted(OriginType) + "," + origin + "," + quoted(ReceiptType) + "," + key
            + " ";
    return " Insert into Sys_CustomerTrans (vCustomerType1, iCustomerNo1,vCustomerType2, iCustomerNo2, dDate)  values ("
        + quoted(OriginType) + "," + origin + "," + quoted(ReceiptType) + "," + key + ", Getdate()) ";
}

std::optional<std::int32_t> TCustTrans::OriginKey(const std::string& Text)
{
    const std::optional<std::int64_t> value = tarvix::text::tryParseInteger(tarvix::text::trimmed(Text));
    // Parsing is 64-bit, so 2147483648 parses but is refused here instead of wrapping to a
    // negative key.
    if (!value || *value < std::numeric_limits<std::int32_t>::min()
        || *value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}
