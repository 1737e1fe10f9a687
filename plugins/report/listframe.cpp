/*
 * Shows a field's values as items with ticks and turns the ticks into a where fragment. Fill loads
 * the items, ItemChanged reacts to a tick and calls OnChange, and Fragment reads the items back
 * for FilterFragment. Row 0 holds "(合计)", so the loops over values start at row 1. FSyncing is set
 * while items change in bulk, so that OnChange does not run for every item.
 */
#include "plugins/report/listframe.h"

#include "platform/text/textcompare.h"
#include "plugins/report/cube/wherefragments.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

TListFrame::TListFrame(QWidget* Parent)
    : QFrame(Parent)
{
    setFrameShape(QFrame::StyledPanel);
    setProperty("TarvixFrame", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PanelTitle = new QLabel(this);
    PanelTitle->setObjectName("PanelTitle");
    PanelTitle->setFixedHeight(24);
    PanelTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    PanelTitle->setAutoFillBackground(true);
    PanelTitle->setBackgroundRole(QPalette::Button);
    ListBox = new QListWidget(this);
    ListBox->setObjectName("ListBox");
    layout->addWidget(PanelTitle);
    layout->addWidget(ListBox);
    connect(ListBox, &QListWidget::itemChanged, this, &TListFrame::ItemChanged);
}

QString TListFrame::Title() const
{
    return PanelTitle->text();
}

void TListFrame::SetTitle(const QString& Value)
{
    PanelTitle->setText(Value);
}

void TListFrame::Fill(const std::vector<std::optional<std::string>>& Values)
{
    std::vector<std::optional<std::string>> sorted = Values;
    // Sorting puts equal texts side by side, which the check against the last text needs: nullopt,
    // "A", "" is sorted to blank, blank, "A" and ends as "(合计)", blank, "A".
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const auto& a, const auto& b) { return tarvix::text::compareGbkText(a.value_or(""), b.value_or("")) < 0; });
    // Adding and ticking items emits itemChanged; without the flag OnChange would run during the
    // filling.
    FSyncing = true;
    ListBox->clear();
    QStringList texts {kAll};
    for (const std::optional<std::string>& value : sorted) {
        const QString text = QString::fromStdString(value.value_or(""));
        // Only the empty values can meet: an empty text reads as none.
        if (texts.size() == 1 || texts.back() != text)
            texts << text;
    }
    for (const QString& text : texts) {
        auto* item = new QListWidgetItem(text, ListBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    FSyncing = false;
}

void TListFrame::SetTicked(const QString& Text, bool Ticked)
{
    // A text that is not in the list changes nothing.
    const QList<QListWidgetItem*> items = ListBox->findItems(Text, Qt::MatchExactly);
    if (!items.isEmpty())
        items.front()->setCheckState(Ticked ? Qt::Checked : Qt::Unchecked);
}

bool TListFrame::Ticked(const QString& Text) const
{
    const QList<QListWidgetItem*> items = ListBox->findItems(Text, Qt::MatchExactly);
    return !items.isEmpty() && items.front()->checkState() == Qt::Checked;
}

void TListFrame::ItemChanged(QListWidgetItem* Item)
{
    if (FSyncing)
        return;
    // "(合计)" ticks or unticks every value; a value's tick leaves "(合计)" as it is.
    if (ListBox->row(Item) == 0) {
        // Each setCheckState below comes back here through itemChanged; the flag stops those
        // calls, so one click on "(合计)" gives one OnChange, after the loop.
        FSyncing = true;
        for (int i = 1; i < ListBox->count(); ++i)
            ListBox->item(i)->setCheckState(Item->checkState());
        FSyncing = false;
    }
    if (OnChange)
        OnChange();
}

std::string TListFrame::Fragment() const
{
    std::vector<std::optional<std::string>> ticked;
    for (int i = 1; i < ListBox->count(); ++i) {
        const QListWidgetItem* item = ListBox->item(i);
        // The blank entry goes back to nullopt, the reverse of what Fill does to a missing value.
        if (item->checkState() == Qt::Checked)
            ticked.push_back(item->text().isEmpty() ? std::nullopt : std::optional(item->text().toStdString()));
    }
    // A list that was never filled has no row 0, so the count is checked before item(0) is read.
    const bool all = ListBox->count() > 0 && ListBox->item(0)->checkState() == Qt::Checked;
    return FilterFragment(Key, TextField, ticked, all);
}
