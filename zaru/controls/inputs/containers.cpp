/*
 * Constructors that hand parent and caption on to Qt's group box and frame.
 */
#include "zaru/controls/inputs/containers.h"

TFieldGroupBox::TFieldGroupBox(QWidget* Parent)
    : QGroupBox(Parent)
{ }

TFieldGroupBox::TFieldGroupBox(const QString& Caption, QWidget* Parent)
    : QGroupBox(Caption, Parent)
{ }

TFieldPanel::TFieldPanel(QWidget* Parent)
    : QFrame(Parent)
{ }
