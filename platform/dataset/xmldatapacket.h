#pragma once

// The platform client dataset's XML data packet, as its saved files and dictionaries hold it:
//
//   <DATAPACKET Version="2.0"><METADATA><FIELDS>
//     <FIELD attrname="vCode" fieldtype="string" WIDTH="20"/> ...
//   </FIELDS></METADATA><ROWDATA><ROW vCode="01" vName="北京"/> ...</ROWDATA></DATAPACKET>
//
// Field types: string, string.uni, i1/i2, i4/ui1/ui2/ui4, i8, r4/r8, fixed/fixedFMT, boolean,
// date ("yyyymmdd"), time ("hh:nn:sszzz"), dateTime ("yyyymmddThh:nn:sszzz"), bin.hex (a memo with
// SUBTYPE Text or WideText, else a blob); anything else reads as text. A row without an
// attribute leaves that field null. Files declaring an encoding other than UTF-8 or UTF-16 are
// read as GB18030.

#include "platform/dataset/clientdataset.h"

#include <filesystem>
#include <string_view>

namespace tarvix::dataset {

// Replaces the dataset's fields and records. Throws DataSetError for a text that is no data
// packet; the dataset is then unchanged.
void loadXmlDataPacket(ClientDataSet& dataSet, std::string_view bytes);

// A dataset file of either format: our own (datasetfile.h) or the XML data packet. Throws
// DataSetError naming the file when it cannot be read.
void loadAnyDataSetFile(ClientDataSet& dataSet, const std::filesystem::path& file);

} // namespace tarvix::dataset
