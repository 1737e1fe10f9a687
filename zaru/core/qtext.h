#pragma once

#include <QString>

#include <string>

// Text the system holds (UTF-8) as the widgets take it.
inline QString q(const std::string& text)
{
    return QString::fromStdString(text);
}
