/*
 * Writes a button's settings to a stream and reads them back in the same fixed order; only bare
 * values are stored, so both methods must change together or later fields are misread.
 */
#include "zaru/forms/centre/contactitemaction.h"

#include "platform/text/streamstrings.h"

void TContactItemAction::SaveToStream(TStream& Stream) const
{
    tarvix::text::saveStringToStream(Stream, AppLink);
    tarvix::text::saveStringToStream(Stream, Caption);
    Stream.writeInt32(ImageIndex);
    Stream.writeInt32(Order);
    Stream.writeByte(NeedData ? 1 : 0);
}

void TContactItemAction::LoadFromStream(TStream& Stream)
{
    AppLink = tarvix::text::loadStringFromStream(Stream);
    Caption = tarvix::text::loadStringFromStream(Stream);
    ImageIndex = Stream.readInt32();
    Order = Stream.readInt32();
    NeedData = Stream.readByte() != 0;
}
