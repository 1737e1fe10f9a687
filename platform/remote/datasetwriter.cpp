#include "platform/remote/datasetwriter.h"

namespace tarvix::remote {

std::unique_ptr<DataSetWriter> DataSetWriter::create(Encoding encoding)
{
    return encoding == Encoding::XmlRpc ? makeXmlRpcDataSetWriter() : makeMsgPackDataSetWriter();
}

Value DataSetWriter::finish(std::vector<FieldDef> fields)
{
    EncodedDataSet d {encoding_, std::move(fields), rows_, std::move(out_)};
    out_.clear();
    rows_ = 0;
    return Value(std::move(d));
}

} // namespace tarvix::remote
