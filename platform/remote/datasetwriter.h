#pragma once

// A reply dataset written straight into the caller's encoding as its rows are read, without a
// Value per cell. The encodings put the fields before the rows only in the finished reply, so
// the fields are given last, once the rows have settled their types.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/remote/largereplies.h"
#include "platform/remote/remotecall.h"
#include "platform/remote/value.h"

namespace tarvix::remote {

class DataSetWriter {
public:
    virtual ~DataSetWriter() = default;
    static std::unique_ptr<DataSetWriter> create(Encoding encoding);

    // Each row: beginRow, one call per cell in field order, endRow. The cells are written exactly
    // as a Value of that kind is in a dataset.
    virtual void beginRow(std::size_t cells) = 0;
    virtual void null() = 0;
    virtual void boolean(bool b) = 0;
    virtual void integer(std::int64_t i) = 0;
    virtual void real(double d) = 0;
    virtual void dateTime(DateTime d) = 0;
    virtual void text(std::string_view s) = 0;
    virtual void bytes(std::string_view b) = 0;
    void endRow();

    std::size_t rowCount() const { return rows_; }
    std::size_t size() const { return written_ + out_.size(); }
    // The dataset as a reply value; the writer is empty afterwards.
    Value finish(std::vector<FieldDef> fields);

protected:
    explicit DataSetWriter(Encoding encoding)
        : encoding_(encoding)
    { }
    virtual void rowEnded() { }
    std::string out_;

private:
    Encoding encoding_;
    std::size_t rows_ = 0;
    std::vector<std::string> pieces_; // full pieces before out_
    std::size_t written_ = 0; // their bytes
};

// The writers of each encoding, beside their codecs.
std::unique_ptr<DataSetWriter> makeMsgPackDataSetWriter();
std::unique_ptr<DataSetWriter> makeXmlRpcDataSetWriter();

} // namespace tarvix::remote
