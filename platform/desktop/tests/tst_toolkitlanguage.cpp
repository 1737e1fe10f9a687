// The toolkit's stock dialogs in Chinese once its language is set up: the file dialog's labels
// and buttons and the input dialog's buttons, the calendars' months and days, the dates of file
// lists, the texts users met in English.

#include "platform/desktop/toolkitlanguage.h"
#include "tests/support/testapplication.h"

#include <QCalendarWidget>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QLocale>
#include <QToolButton>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <set>

namespace {

std::set<QString> buttonTexts(const QWidget& dialog)
{
    std::set<QString> texts;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->isVisibleTo(&dialog))
            texts.insert(button->text());
    return texts;
}

} // namespace

TEST(ToolkitLanguage, StockDialogsSpeakChinese)
{
    QApplication& app = tarvix::test::testApplication();
    ASSERT_TRUE(tarvix::desktop::InstallToolkitLanguage(app))
        << "the toolkit's translations are missing (Debian: qt6-translations-l10n)";

    QFileDialog files(nullptr, QStringLiteral("导出到EXCEL"));
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptSave);
    EXPECT_EQ(files.findChild<QLabel*>("lookInLabel")->text(), "查找范围：");
    EXPECT_EQ(files.findChild<QLabel*>("fileNameLabel")->text(), "文件名称(&N)：");
    EXPECT_EQ(buttonTexts(files), (std::set<QString> {"保存(&S)", "取消"}));
    // The kind of a folder in its file list, which the shipped catalogue leaves in English.
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(QDir::tempPath())), "文件夹");

    QInputDialog input;
    input.setLabelText(QStringLiteral("名称"));
    input.show();
    EXPECT_EQ(buttonTexts(input), (std::set<QString> {"确定", "取消"}));

    // Calendars and dates follow Chinese (China) whatever the machine's locale.
    QCalendarWidget calendar;
    calendar.setSelectedDate(QDate(2026, 12, 14));
    EXPECT_EQ(calendar.findChild<QToolButton*>("qt_calendar_monthbutton")->text(), "十二月");
    EXPECT_EQ(calendar.locale().dayName(1, QLocale::ShortFormat), "周一");
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 14), QLocale::ShortFormat), "2026/12/14");
}
