/*
 * Reads and writes a cube's definition as a binary stream and moves it into and out of TDataCube.
 * TCubeDefinition stands between the two: ReadFrom fills it completely before LoadFromStream
 * touches the cube, and SaveToStream copies the cube into it before writing. The stream has no
 * names or offsets for its parts, so the reader and the writer must handle them in the same order.
 * LoadFromStream also reports the restored fields through the cube's handlers and refreshes last.
 */
#include "plugins/report/cube/cubestream.h"

#include "platform/text/streamstrings.h"
#include "plugins/report/cube/datacube.h"

#include <algorithm>

using tarvix::text::ByteStream;
using tarvix::text::StreamError;

namespace {

constexpr std::string_view kTag = "VER2";
// A field record holds five strings (their lengths at least) and three bytes.
constexpr std::size_t kLeastFieldRecord = 5 * 4 + 3;

std::vector<std::string> ReadStrings(ByteStream& Stream)
{
    tarvix::text::StringList list;
    tarvix::text::loadStringsFromStream(Stream, list);
    std::vector<std::string> strings;
    for (std::size_t i = 0; i < list.count(); ++i)
        strings.push_back(list[i]);
    return strings;
}

void WriteStrings(ByteStream& Stream, const std::vector<std::string>& Strings)
{
    tarvix::text::StringList list;
    for (const std::string& s : Strings)
        list.add(s);
    tarvix::text::saveStringsToStream(Stream, list);
}

// A version-1 stream begins with its version byte, which read as a string length makes no
// string that starts with "VER" (or none at all).
bool StartsWithTag(ByteStream& Stream)
{
    try {
        // Peeking leaves the string in place, so ReadFrom loads it once more to step over it, or
        // starts at the version byte when there is no tag.
        return tarvix::text::peekStringFromStream(Stream).starts_with("VER");
    } catch (const StreamError&) {
        return false;
    }
}

TCubeDefinition ReadFrom(ByteStream& Stream)
{
    using tarvix::text::loadStringFromStream;
    TCubeDefinition d;
    if (StartsWithTag(Stream))
        loadStringFromStream(Stream);
    d.Version = Stream.readByte();
    d.ViewName = loadStringFromStream(Stream);
    d.ViewSQL = loadStringFromStream(Stream);
    d.HeaderFlag = Stream.readByte();
    // Version 1 has no field records, and Fields stays empty.
    if (d.Version > 1) {
        const std::int32_t count = Stream.readInt32();
        // Checked before the loop so that a damaged count fails at once. A record takes at least
        // 23 bytes, so 100 remaining bytes allow a count of 4 at most; dividing also avoids
        // overflow in a product.
        if (count < 0 || static_cast<std::size_t>(count) > Stream.remaining() / kLeastFieldRecord)
            throw StreamError("field count " + std::to_string(count) + " larger than the stream holds");
        for (std::int32_t i = 0; i < count; ++i) {
            loadStringFromStream(Stream); // the key: the field's name again
            TDataCubeField f;
            f.FieldName = loadStringFromStream(Stream);
            f.Caption = loadStringFromStream(Stream);
            f.LinkedRS = loadStringFromStream(Stream);
            f.AppLink = loadStringFromStream(Stream);
            f.ShowInDetail = Stream.readByte() != 0;
            f.ShowInStatistics = Stream.readByte() != 0;
            f.DataType = Stream.readByte();
            d.Fields.push_back(std::move(f));
        }
    }
    d.MainDimension = loadStringFromStream(Stream);
    d.GroupFields = ReadStrings(Stream);
    d.FilterFields = ReadStrings(Stream);
    d.ControlFields = ReadStrings(Stream);
    d.CrossColumns = ReadStrings(Stream);
    return d;
}

} // namespace

TCubeDefinition ReadCubeDefinition(TStream& Stream)
{
    // On a StreamError the stream goes back to where it started, and the caller gets an
    // ECubeStreamError carrying the original message.
    const std::size_t start = Stream.position();
    try {
        return ReadFrom(Stream);
    } catch (const StreamError& e) {
        Stream.seek(start);
        throw ECubeStreamError(std::string("报表定义已损坏，无法读取：") + e.what());
    }
}

void WriteCubeDefinition(TStream& Stream, const TCubeDefinition& d)
{
    using tarvix::text::saveStringToStream;
    // The tag is written for every version; the reader takes the version from the byte behind it,
    // not from the tag.
    saveStringToStream(Stream, kTag);
    Stream.writeByte(d.Version);
    saveStringToStream(Stream, d.ViewName);
    saveStringToStream(Stream, d.ViewSQL);
    Stream.writeByte(d.HeaderFlag);
    if (d.Version > 1) {
        Stream.writeInt32(static_cast<std::int32_t>(d.Fields.size()));
        for (const TDataCubeField& f : d.Fields) {
            // The name goes out twice: first as the record's key, which the reader skips, then as
            // the field's own name.
            saveStringToStream(Stream, f.FieldName);
            saveStringToStream(Stream, f.FieldName);
            saveStringToStream(Stream, f.Caption);
            saveStringToStream(Stream, f.LinkedRS);
            saveStringToStream(Stream, f.AppLink);
            Stream.writeByte(f.ShowInDetail ? 1 : 0);
            Stream.writeByte(f.ShowInStatistics ? 1 : 0);
            Stream.writeByte(f.DataType);
        }
    }
    saveStringToStream(Stream, d.MainDimension);
    WriteStrings(Stream, d.GroupFields);
    WriteStrings(Stream, d.FilterFields);
    WriteStrings(Stream, d.ControlFields);
    WriteStrings(Stream, d.CrossColumns);
}

void TDataCube::SaveToStream(TStream& Stream) const
{
    TCubeDefinition d;
    // Saving always uses version 2, so a cube loaded from a version 1 stream is written with its
    // field records.
    d.Version = 2;
    d.ViewName = ViewName;
    d.ViewSQL = ViewSQL;
    d.HeaderFlag = HeaderFlag;
    d.Fields = Fields;
    d.MainDimension = MainDimension;
    d.GroupFields = GroupFields;
    d.FilterFields = FilterFields;
    d.ControlFields = ControlFields;
    d.CrossColumns = CrossColumns;
    WriteCubeDefinition(Stream, d);
}

void TDataCube::LoadFromStream(TStream& Stream)
{
    // Reading the stream and querying the view come before any member changes, so a failure in
    // either leaves the cube as it was.
    const std::size_t start = Stream.position();
    TCubeDefinition d = ReadCubeDefinition(Stream);
    std::vector<TViewColumn> columns;
    if (d.Version > 1) {
        try {
            if (!Source)
                throw std::logic_error("报表没有数据库连接");
            columns = Source->ViewColumns(d.ViewName);
        } catch (...) {
            // ReadCubeDefinition has succeeded by now and moved the stream on, so a missing source
            // or a failed query has to rewind it here.
            Stream.seek(start);
            throw;
        }
    }

    LinkFields.clear();
    CrossColumns.clear();
    ViewName = std::move(d.ViewName);
    ViewSQL = std::move(d.ViewSQL);
    HeaderFlag = d.HeaderFlag;
    // A version 1 stream brings no fields, so the cube keeps the Fields and Measures it already
    // has, and the lookups below use those.
    if (d.Version > 1) {
        Fields = std::move(d.Fields);
        Measures.clear();
        SyncFields(columns);
        DeriveMeasures();
    }
    MainDimension = std::move(d.MainDimension);
    GroupFields = std::move(d.GroupFields);
    // A name that FindField doesn't know stays in the list but is not reported to the handler; the
    // filters and controls below work alike.
    for (const std::string& name : GroupFields)
        if (const TDataCubeField* f = FindField(name); f && OnAddGroup)
            OnAddGroup(f->FieldName, f->Caption);
    FilterFields = std::move(d.FilterFields);
    for (const std::string& name : FilterFields)
        if (const TDataCubeField* f = FindField(name); f && OnAddFilter)
            OnAddFilter(f->FieldName, f->Caption);
    ControlFields = std::move(d.ControlFields);
    for (std::string& name : ControlFields) {
        // Keeps the part before the colon: "City:A" becomes "City", and a name without a colon
        // stays whole.
        name = name.substr(0, name.find(':'));
        if (const TDataCubeField* f = FindField(name); f && OnAddControl)
            OnAddControl(f->FieldName, f->IsDate(), f->Caption);
    }
    CrossColumns = std::move(d.CrossColumns);
    // A date dimension stored without a period gets year and month: "OrderDate" becomes
    // "OrderDate(按年月)". The test for "(" keeps a second suffix from being added.
    if (IsDateDimension(GetMainDimensionName()) && GetPeriod().empty() && MainDimension.find('(') == std::string::npos)
        MainDimension += "(按年月)";
    if (OnRefresh)
        OnRefresh();
}
