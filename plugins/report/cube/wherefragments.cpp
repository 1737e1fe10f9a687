/*
 * Turns filter and control choices into SQL condition text. Fragments keep a trailing "and " so
 * that they can be joined in any number; AssembleWhereClause then cuts the last one off. Values
 * are quoted here; field names and the extra condition must come ready for SQL.
 */
#include "plugins/report/cube/wherefragments.h"

#include "platform/text/sqlquote.h"
#include "platform/text/trim.h"

using tarvix::text::quoted;

std::string ValueTest(const std::string& Field, const std::optional<std::string>& Value, bool Text)
{
    if (Value)
        return Field + "=" + quoted(*Value);
    return Text ? "(" + Field + " is null or " + Field + "='')" : Field + " is null";
}

std::string FilterFragment(
    const std::string& Field, bool Text, const std::vector<std::optional<std::string>>& Ticked, bool AllTicked)
{
    if (AllTicked)
        return {};
    // A false start lets each ticked value be added with the same "or".
    std::string text = " 1=0 ";
    for (const std::optional<std::string>& value : Ticked)
        text += " or  " + ValueTest(Field, value, Text) + " ";
    return " (" + text + ")  and ";
}

std::string DateFragment(const std::string& Field, const QDate& From, const QDate& To)
{
    const std::string from = From.toString("yyyy-MM-dd").toStdString();
    // For a last day of 2026-11-30 the bound is < '2026-12-01', which keeps 23:59:59 on the 30th.
    const std::string to = To.addDays(1).toString("yyyy-MM-dd").toStdString();
    return " " + Field + ">=" + quoted(from) + " and " + Field + "<" + quoted(to) + " and ";
}

std::string ValueFragment(const std::string& Field, const std::string& Caption)
{
    if (Caption == "全部")
        return {};
    return " " + Field + "=" + quoted(Caption) + " and ";
}

std::string AssembleWhereClause(const std::vector<std::string>& Fragments, const std::string& Extra)
{
    static const std::string kHead = " Where ";
    std::string text = kHead;
    for (const std::string& fragment : Fragments)
        text += fragment;
    if (!tarvix::text::trimmed(Extra).empty())
        text += " " + Extra + " and ";
    if (text == kHead)
        return {};
    // Four characters are "and "; the blank before it stays.
    text.resize(text.size() - 4);
    return text;
}
