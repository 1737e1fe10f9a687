#pragma once

// The containers of designed editor pages. Bindings enter them: what lies on a group box or a
// panel is read and saved with the page that holds it.

#include "zaru/core/zaru_global.h"

#include <QFrame>
#include <QGroupBox>

class ZARU_EXPORT TFieldGroupBox : public QGroupBox {
    Q_OBJECT

public:
    explicit TFieldGroupBox(QWidget* Parent = nullptr);
    explicit TFieldGroupBox(const QString& Caption, QWidget* Parent = nullptr);
};

class ZARU_EXPORT TFieldPanel : public QFrame {
    Q_OBJECT

public:
    explicit TFieldPanel(QWidget* Parent = nullptr);
};
