/*
 * Shows a refusal and then focuses the control it names; if the form has none of that name, the
 * focus stays put.
 */
#include "plugins/admin/inputrefusal.h"

#include <QWidget>

bool AcceptInput(QWidget* Form, const TInputCheck& Check)
{
    if (!Check)
        return true;
    ShowRefusal(*Check);
    if (auto* control = Form->findChild<QWidget*>(QString::fromStdString(Check->Control)))
        control->setFocus();
    return false;
}
