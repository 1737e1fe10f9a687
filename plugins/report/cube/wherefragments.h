#pragma once

// The pieces of a report's where clause: each filter list and toolbar control gives a fragment
// ending in " and " (or nothing), and the window joins them with an extra condition.

#include <QDate>

#include <optional>
#include <string>
#include <vector>

// The condition a column's value passes: f='v' (quoted). An empty value (none) is f is null,
// which no comparison would match; for a text column also the empty text, which the client's
// data sets read as empty too.
std::string ValueTest(const std::string& Field, const std::optional<std::string>& Value, bool Text);
// A filter list: nothing while "(合计)" is ticked, else " ( 1=0  or  f='a'  or  f='b' )  and ";
// with nothing ticked it selects no rows. An empty value (none) is tested as ValueTest does.
std::string FilterFragment(
    const std::string& Field, bool Text, const std::vector<std::optional<std::string>>& Ticked, bool AllTicked);
// A date control: the whole of the last day, through an exclusive upper bound the day after.
std::string DateFragment(const std::string& Field, const QDate& From, const QDate& To);
// A value control: nothing for "全部".
std::string ValueFragment(const std::string& Field, const std::string& Caption);
// " Where " + the fragments + " " + Extra + " and " (when Extra is not blank), less the last
// "and "; empty when there is nothing to say.
std::string AssembleWhereClause(const std::vector<std::string>& Fragments, const std::string& Extra);
