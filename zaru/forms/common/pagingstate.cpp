/*
 * Keeps page number, page size and totals consistent for a list window. A total of 0 asks the next
 * request to count; the request writes the total through RecordTotalRef, and TakeCount must then
 * run to derive the page count.
 */
#include "zaru/forms/common/pagingstate.h"

#include "platform/text/format.h"
#include "platform/text/numbertext.h"

#include <limits>
#include <string_view>

void TPagingState::SetPageSize(std::int32_t Value)
{
    // TakeCount divides by this size, so it must never be 0.
    FPageSize = Value < 1 ? 1 : Value;
}

void TPagingState::Restart()
{
    FPageNo = 1;
    FRecordTotal = 0;
}

void TPagingState::TakeCount()
{
    // Rounds up without overflow: 41 rows at 20 a page give 2 + 1 = 3 pages.
    FPageCount = FRecordTotal / FPageSize + (FRecordTotal % FPageSize != 0 ? 1 : 0);
    // Page 5 of 3 becomes 3; with no rows the page is 1, not 0.
    if (FPageNo > FPageCount)
        FPageNo = FPageCount > 0 ? FPageCount : 1;
}

std::string TPagingState::CountText() const
{
    return tarvix::text::formatText("总数:%d / 页数:%d", {FRecordTotal, FPageCount});
}

bool TPagingState::GoToTyped(std::int32_t Typed)
{
    if (FPageCount == 0)
        return false;
    FPageNo = Typed > FPageCount || Typed < 1 ? 1 : Typed;
    return true;
}

const std::vector<std::int32_t>& TPagingState::DefaultPageSizes()
{
    static const std::vector<std::int32_t> sizes {20, 30, 40, 50};
    return sizes;
}

std::vector<std::int32_t> TPagingState::PageSizeItems(const std::string& Option)
{
    std::vector<std::int32_t> sizes;
    std::string_view rest(Option);
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        const auto number = tarvix::text::tryParseInteger(rest.substr(0, end));
        // The range is checked before narrowing; "10;x;0;25" leaves 10 and 25.
        if (number && *number > 0 && *number <= std::numeric_limits<std::int32_t>::max())
            sizes.push_back(static_cast<std::int32_t>(*number));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return sizes.empty() ? DefaultPageSizes() : sizes;
}
