/*
 * Gathers encoded rows in out_, sets it aside as a piece at the first row end where it has reached
 * 1 MiB, and finally moves pieces, fields and row count into one EncodedDataSet.
 */
#include "platform/remote/datasetwriter.h"

namespace tarvix::remote {

std::unique_ptr<DataSetWriter> DataSetWriter::create(Encoding encoding)
{
    return encoding == Encoding::XmlRpc ? makeXmlRpcDataSetWriter() : makeMsgPackDataSetWriter();
}

namespace {
constexpr std::size_t kPiece = 1u << 20;
}

void DataSetWriter::endRow()
{
    rowEnded();
    ++rows_;
    // Checked only between rows, so no row is split across pieces.
    if (out_.size() >= kPiece) {
        written_ += out_.size();
        pieces_.push_back(std::move(out_));
        out_ = std::string();
        out_.reserve(kPiece + kPiece / 8);
    }
    LargeReplies::grown(size());
}

Value DataSetWriter::finish(std::vector<FieldDef> fields)
{
    // A dataset without output still gets one empty piece; an empty tail after full pieces is left
    // out.
    if (!out_.empty() || pieces_.empty())
        pieces_.push_back(std::move(out_));
    EncodedDataSet d {encoding_, std::move(fields), rows_, std::move(pieces_)};
    out_ = std::string();
    pieces_.clear();
    written_ = 0;
    rows_ = 0;
    return Value(std::move(d));
}

} // namespace tarvix::remote
