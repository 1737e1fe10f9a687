#pragma once

// A page button of the start page: the page's name and picture, and the three texts the page
// carries (its description for the bottom bar, the departments it starts for, the roles that
// see it). Checked while its page shows.

#include <QToolButton>

class TMySelector : public QToolButton {
    Q_OBJECT
public:
    explicit TMySelector(QWidget* Parent = nullptr);

    QString Description;
    QString Department;
    QString Group;
};
