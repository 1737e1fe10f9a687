#pragma once

#include "platform/db/connection.h"
#include "platform/remote/dataset.h"

#include <string>

namespace tarvix::server {

// The value a sent cell is written as into a column of that type. The sent field's value class
// decides how it is read (text, currency, date-time: an empty one is NULL, anything else as it
// is; a date-time of day zero, the platform's "no date", is NULL); the column's type decides the
// stored form, so that a value read back compares equal to
// the one written: date-times as "yyyy-mm-dd hh:nn:ss" (".zzz" added when there are
// milliseconds), texts as texts, numbers as numbers. NULL stays NULL whatever the class. A cell
// that cannot be stored (a record, an array, a dataset, an Error) throws ServerError naming the
// field.
db::Value StoredForm(const remote::Value& sent, const remote::FieldDef& sentField, db::FieldType column);

// Whether a stored value and the value about to be written are the same once both are read as
// the column's type: integers and flags as integers, floats as floats, date-times to the
// millisecond, texts exactly (letter case counts), NULL equal only to NULL. A value that does not
// read as the column's type compares as text.
bool SameStoredValue(const db::Value& stored, const db::Value& written, db::FieldType column);

// A stored value as the audit rows show it: NULL is "", numbers in decimal, bytes as text.
std::string AuditText(const db::Value& value);

// The server's current date and time in the stored form.
db::Value StoredNow();

} // namespace tarvix::server
