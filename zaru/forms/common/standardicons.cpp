/*
 * Keeps made icons in a function-local map for the life of the process, so a later style change
 * leaves them as they are.
 */
#include "zaru/forms/common/standardicons.h"

#include <QApplication>

#include <map>

QIcon StandardIcon(QStyle::StandardPixmap Pixmap)
{
    static std::map<QStyle::StandardPixmap, QIcon> icons;
    auto it = icons.find(Pixmap);
    if (it == icons.end())
        it = icons.emplace(Pixmap, QApplication::style()->standardIcon(Pixmap)).first;
    return it->second;
}
