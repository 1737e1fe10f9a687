// e2e-client: the real client program (ClientMain) with a script that plays the user, for the
// end-to-end test. Started like Moxbel, by the launcher, with the start token. The script logs
// in as admin, waits for the main window and the windows its default links open, opens the app
// links of TARVIX_E2E_LINKS (blank-separated) one after the other, grabs the main window to
// <result>.png and ends the client. What it saw is appended to the file TARVIX_E2E_RESULT as
// "key=value" lines after a line "run". With TARVIX_E2E_RELOGIN set, the first run ends with the
// main window's re-login instead, so the program the server's setting names starts the next run.
// Messages are recorded and answered "确定"; other modal windows are recorded and closed. After
// two minutes the run gives up, says where it was and ends at once.

#include "client/clientmain.h"
#include "client/formloginsuperserver.h"
#include "client/mainform.h"
#include "zaru/core/crmfunctions.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/global.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::vector<std::string> splitBlanks(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Lines of this run, written when the program ends (whatever way the client's start-up ends).
std::vector<std::string> Findings;

void note(const std::string& key, const std::string& value)
{
    Findings.push_back(key + "=" + value);
}

void writeFindings()
{
    std::ofstream out(environment("TARVIX_E2E_RESULT"), std::ios::app);
    out << "run\n";
    for (const std::string& line : Findings)
        out << line << "\n";
}

std::string oneLine(QString text)
{
    text.replace('\n', ' ');
    text.replace('\r', ' ');
    return text.toStdString();
}

// An earlier run of this test wrote to the result file: this is the run after a re-login.
bool earlierRun(const fs::path& result)
{
    std::ifstream in(result);
    for (std::string line; std::getline(in, line);)
        if (line == "run")
            return true;
    return false;
}

class Script : public QObject {
public:
    explicit Script(QObject* parent)
        : QObject(parent)
    {
        links_ = splitBlanks(environment("TARVIX_E2E_LINKS"));
        const fs::path result = environment("TARVIX_E2E_RESULT");
        relogin_ = !environment("TARVIX_E2E_RELOGIN").empty() && !earlierRun(result);
        picture_ = result.string() + (earlierRun(result) ? ".2.png" : ".png");
        clock_.start();
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &Script::step);
        timer->start(20);
    }

private:
    enum class Stage { Login, MainWindow, Links, Done };

    void step()
    {
        if (stage_ == Stage::Done)
            return;
        if (clock_.elapsed() > 120000) {
            // Whatever holds the client up (a nested loop, a window) must not hold the test up too.
            note("timeout", stageName());
            writeFindings();
            std::_Exit(3);
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* login = qobject_cast<TFormLoginSuperServer*>(modal)) {
                logIn(*login);
                return;
            }
            recordAndClose(*modal);
            return;
        }
        if (stage_ == Stage::Login) {
            // The login dialog is modal: once logged in, the main window follows.
            if (mainForm())
                stage_ = Stage::MainWindow;
            return;
        }
        TfmMainForm* form = mainForm();
        if (!form)
            return;
        if (stage_ == Stage::MainWindow) {
            // The default links open from a queued call once the window shows.
            if (!form->isVisible() || !form->DefaultLinks().empty())
                return;
            note("main", oneLine(form->windowTitle()));
            noteChildren(*form, "default");
            stage_ = Stage::Links;
            return;
        }
        if (next_ < links_.size()) {
            const std::string link = links_[next_++];
            note("open", link);
            TCRMFunctions::GetInstance()->WGC_Navigate(nullptr, link);
            return;
        }
        noteChildren(*form, "child");
        note("user", szUserCode);
        note("username", UserNameVar);
        note("picture", form->grab().save(QString::fromStdString(picture_), "PNG") ? picture_ : "not saved");
        stage_ = Stage::Done;
        if (relogin_) {
            note("relogin", "yes");
            form->Relogin();
        } else {
            QCoreApplication::exit(0);
        }
    }

    void logIn(TFormLoginSuperServer& login)
    {
        if (loginTried_) {
            // Back at the login after a try: the server refused; end the run.
            note("login", "refused");
            login.reject();
            return;
        }
        loginTried_ = true;
        note("login", "admin");
        login.ComboboxUserCode->lineEdit()->clear();
        QTest::keyClicks(login.ComboboxUserCode->lineEdit(), "admin");
        login.EditPassword->clear();
        QTest::keyClicks(login.EditPassword, "admin");
        QTest::mouseClick(login.SpeedButtonOK, Qt::LeftButton); // "确定"
    }

    void recordAndClose(QWidget& modal)
    {
        note("modal", std::string(modal.metaObject()->className()) + "|" + oneLine(modal.windowTitle()));
        if (auto* dialog = qobject_cast<QDialog*>(&modal))
            dialog->reject();
        else
            modal.close();
    }

    void noteChildren(TfmMainForm& form, const std::string& key)
    {
        for (QMdiSubWindow* child : form.MdiArea()->subWindowList(QMdiArea::CreationOrder)) {
            QWidget* widget = child->widget();
            note(key,
                std::string(widget ? widget->metaObject()->className() : "?") + "|"
                    + oneLine(widget ? widget->windowTitle() : child->windowTitle()));
        }
    }

    static TfmMainForm* mainForm()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TfmMainForm*>(widget))
                return form;
        return nullptr;
    }

    std::string stageName() const
    {
        switch (stage_) {
        case Stage::Login:
            return "login";
        case Stage::MainWindow:
            return "main window";
        case Stage::Links:
            return "links";
        case Stage::Done:
            return "done";
        }
        return "?";
    }

    std::vector<std::string> links_;
    std::size_t next_ = 0;
    bool relogin_ = false;
    bool loginTried_ = false;
    std::string picture_;
    Stage stage_ = Stage::Login;
    QElapsedTimer clock_;
};

void installScript()
{
    SetMessageDialogHook([](const TMessageDialogRequest& r) {
        note("message", r.Caption + "|" + oneLine(QString::fromStdString(r.Msg)));
        return mrOk;
    });
    new Script(QCoreApplication::instance());
}

} // namespace

// Runs as soon as the client makes its application object.
Q_COREAPP_STARTUP_FUNCTION(installScript)

int main(int argc, char** argv)
{
    // A client stuck where no event runs must not outlive the test either.
    ::alarm(180);
    for (int i = 1; i < argc; ++i)
        note("arg", argv[i]);
    note("cwd", fs::current_path().string());
    const int status = ClientMain(argc, argv);
    note("status", std::to_string(status));
    writeFindings();
    return status;
}
