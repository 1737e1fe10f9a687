#pragma once

// A filter list at the bottom of a report's summary: the values of one field, each ticked to
// take part; "(合计)" first stands for all of them. An empty value has an entry too, blank, so
// that ticking every entry keeps every row.

#include <QFrame>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;

class TListFrame : public QFrame {
    Q_OBJECT
public:
    static constexpr const char* kAll = "(合计)";

    explicit TListFrame(QWidget* Parent = nullptr);

    // The field the list filters, and whether it holds texts (an empty text is empty too).
    std::string Key;
    bool TextField = true;
    QString Title() const;
    void SetTitle(const QString& Value);

    // "(合计)" followed by the values in the system's text order, all ticked; the empty values
    // (none) have one blank entry.
    void Fill(const std::vector<std::optional<std::string>>& Values);
    // Ticks or unticks an item by its text; "(合计)" does so for every item, while a value leaves
    // "(合计)" alone. Fires OnChange.
    void SetTicked(const QString& Text, bool Ticked);
    bool Ticked(const QString& Text) const;
    // The where fragment of the ticks: none while "(合计)" is ticked.
    std::string Fragment() const;

    // The window's refresh, after any change of a tick.
    std::function<void()> OnChange;

    QLabel* PanelTitle;
    QListWidget* ListBox;

private:
    void ItemChanged(QListWidgetItem* Item);
    bool FSyncing = false;
};
