#pragma once

// The paging of a list window: which page is shown, how many there are, what the count label
// says and which navigation is possible. The list, list-edit, centre and lookup windows keep one
// each; the window only asks the server for the page it names.

#include "zaru/core/zaru_global.h"

#include <cstdint>
#include <string>
#include <vector>

class ZARU_EXPORT TPagingState {
public:
    explicit TPagingState(std::int32_t PageSize = 20) { SetPageSize(PageSize); }

    std::int32_t PageSize() const { return FPageSize; }
    // Sizes below 1 are taken as 1: a page always holds a row.
    void SetPageSize(std::int32_t Value);
    std::int32_t PageNo() const { return FPageNo; }
    std::int32_t PageCount() const { return FPageCount; }
    std::int32_t RecordTotal() const { return FRecordTotal; }
    // The total the page request sends: the server counts only when it is 0.
    std::int32_t& RecordTotalRef() { return FRecordTotal; }

    // A fresh start: page 1, and the next page request counts again.
    void Restart();
    // The next page request counts again; the page stays (while it still exists after the count).
    void Recount() { FRecordTotal = 0; }
    // Whether the coming page request carries a count (the total is 0 before it).
    bool NeedsCount() const { return FRecordTotal == 0; }
    // Called after the page request that counted: the page count follows the total, and a page
    // beyond the last becomes the last.
    void TakeCount();
    // The first row of the page, from 0.
    std::int32_t StartID() const { return (FPageNo - 1) * FPageSize; }

    // "总数:%d / 页数:%d".
    std::string CountText() const;
    bool CanFirst() const { return FPageNo > 1; }
    bool CanPrior() const { return FPageNo > 1; }
    bool CanNext() const { return FPageNo < FPageCount; }
    bool CanLast() const { return FPageNo < FPageCount; }

    void First() { FPageNo = 1; }
    void Prior() { FPageNo = FPageNo > 1 ? FPageNo - 1 : 1; }
    void Next() { FPageNo = FPageNo < FPageCount ? FPageNo + 1 : FPageNo; }
    void Last() { FPageNo = FPageCount > 0 ? FPageCount : 1; }
    // A page typed into the page edit: nothing while there are no pages (false); a page above the
    // count or below 1 shows page 1.
    bool GoToTyped(std::int32_t Typed);

    // The page sizes the option "PageSizeItems" offers: its ";"-separated positive whole numbers;
    // anything else in it is skipped, and with none left the four designed sizes stay.
    static std::vector<std::int32_t> PageSizeItems(const std::string& Option);
    static const std::vector<std::int32_t>& DefaultPageSizes();

private:
    std::int32_t FPageSize = 20;
    std::int32_t FPageNo = 1;
    std::int32_t FPageCount = 0;
    std::int32_t FRecordTotal = 0;
};
