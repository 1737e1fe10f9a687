/*
 * Turns a picked tree node into the texts a card stores, and trims web addresses. Both are pure
 * text functions that keep no state.
 */
#include "plugins/customer/rules/citychoice.h"

#include <QString>

namespace {

constexpr int kNameLength = 50;

// Takes what follows the first bar, so "33|A" gives "A"; a text without a bar is a name as a
// whole.
QString NamePart(const QString& NodeText)
{
    const int bar = NodeText.indexOf('|');
    return bar < 0 ? NodeText : NodeText.mid(bar + 1);
}

std::string Cut(const QString& Text)
{
    // Cut before the conversion to UTF-8, so the limit counts characters and not bytes.
    return Text.left(kNameLength).toStdString();
}

} // namespace

TCityChoice::TStored TCityChoice::Split(const std::string& NodeText, const std::string& ParentText, bool HasParent)
{
    const QString node = QString::fromStdString(NodeText);
    const QString code = node.section('|', 0, 0);
    TStored stored;
    stored.CityCode = NodeText;
    // "3301|B" under "33|A" stores province A and city B; "33|A" stores province A alone, even
    // under a parent.
    if (code.size() != 2 && HasParent) {
        stored.Province = Cut(NamePart(QString::fromStdString(ParentText)));
        stored.City = Cut(NamePart(node));
    } else {
        stored.Province = Cut(NamePart(node));
    }
    return stored;
}

std::string TCityChoice::WebAddress(const std::string& Text)
{
    QString address = QString::fromStdString(Text);
    if (address.startsWith("http://", Qt::CaseInsensitive))
        address.remove(0, 7);
    if (address.endsWith('/'))
        address.chop(1);
    return address.toStdString();
}
