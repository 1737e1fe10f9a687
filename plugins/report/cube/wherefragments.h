#pragma once

// The pieces of a report's where clause: each filter list and toolbar control gives a fragment
// ending in " and " (or nothing), and the window joins them with an extra condition.

#include <QDate>

#include <string>
#include <vector>

// A filter list: nothing while "(合计)" is ticked, else " ( 1=0  or  f='a'  or  f='b' )  and ";
// with nothing ticked it selects no rows.
std::string FilterFragment(const std::string& Field, const std::vector<std::string>& Ticked, bool AllTicked);
// A date control: the whole of the last day, through an exclusive upper bound the day after.
std::string DateFragment(const std::string& Field, const QDate& From, const QDate& To);
// A value control: nothing for "全部".
std::string ValueFragment(const std::string& Field, const std::string& Caption);
// " Where " + the fragments + " " + Extra + " and " (when Extra is not blank), less the last
// "and "; empty when there is nothing to say.
std::string AssembleWhereClause(const std::vector<std::string>& Fragments, const std::string& Extra);
