#pragma once

// A task tile of the start page: a 48 x 48 picture beside its caption and a line of
// description, placed where Guide.ini puts it. A click on an enabled tile emits clicked(); a
// tile whose function the user may not use is disabled and drawn greyed.

#include <QFrame>

class QLabel;

class TMyTaskItem : public QFrame {
    Q_OBJECT
public:
    static constexpr int ItemWidth = 280;

    explicit TMyTaskItem(QWidget* Parent = nullptr);

    void SetImage(const QPixmap& Image);
    void SetCaption(const QString& Caption);
    void SetDescription(const QString& Description);
    QString Caption() const;
    QString Description() const;

    QString URL;
    QString FunctionName;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void ShowHot(bool Hot);

    QLabel* FImage;
    QLabel* FCaption;
    QLabel* FDescription;
};
