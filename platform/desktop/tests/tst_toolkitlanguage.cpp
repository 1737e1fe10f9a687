// The toolkit's stock dialogs in Chinese once its translations are loaded: the file dialog's
// labels and buttons and the input dialog's buttons, the texts users met in English.

#include "platform/desktop/toolkitlanguage.h"
#include "tests/support/testapplication.h"

#include <QFileDialog>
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
    ASSERT_TRUE(tarvix::desktop::InstallToolkitTranslations(app))
        << "the toolkit's translations are missing (Debian: qt6-translations-l10n)";

    QFileDialog files(nullptr, QStringLiteral("导出到EXCEL"));
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptSave);
    EXPECT_EQ(files.findChild<QLabel*>("lookInLabel")->text(), "查找范围：");
    EXPECT_EQ(files.findChild<QLabel*>("fileNameLabel")->text(), "文件名称(&N)：");
    EXPECT_EQ(buttonTexts(files), (std::set<QString> {"保存(&S)", "取消"}));

    QInputDialog input;
    input.setLabelText(QStringLiteral("名称"));
    input.show();
    EXPECT_EQ(buttonTexts(input), (std::set<QString> {"确定", "取消"}));
}
