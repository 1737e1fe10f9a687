// The programs with windows keep the user's character locale whatever locales the machine has:
// the toolkit started as they start it (toolkitstart) on an X server of the test's own, in a C
// library that finds only the locales of a folder of the test's own (LOCPATH), and its window's
// legacy title read back as a window manager reads it.

#include "tests/support/scratchfolder.h"
#include "tests/support/testpaths.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A started program, ended (SIGTERM) and waited for with the object unless it ended before; it
// is ended too should the test process die first, so nothing it started outlives it.
class Process {
public:
    // `input`, `output`: its standard input and output when not -1; `kept`: a descriptor left
    // open in it. Descriptors made with O_CLOEXEC stay out of it otherwise.
    Process(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, int input,
        int output, int kept)
    {
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : environment)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit(126);
            if (input >= 0)
                ::dup2(input, 0);
            if (output >= 0)
                ::dup2(output, 1);
            if (kept >= 0)
                ::fcntl(kept, F_SETFD, 0);
            ::execvpe(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
    }
    ~Process()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Waits for it to end by itself: its exit status, or -1 when a signal ended it.
    int wait()
    {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
};

std::vector<std::string> currentEnvironment()
{
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    return environment;
}

// The X server picks a free display itself and names it once it takes connections.
struct XServer {
    XServer()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        process.emplace(std::vector<std::string> {"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp",
                            "-screen", "0", "640x480x24"},
            currentEnvironment(), -1, -1, fds[1]);
        ::close(fds[1]);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty())
            display = ":" + number;
    }
    std::optional<Process> process;
    std::string display; // "" when it did not start
};

// The program's environment as a user's whose machine has only the locales in `locales`, with
// the LANG given (none when empty) and no LC_ variable, on the X server's display.
std::vector<std::string> userEnvironment(const fs::path& locales, const std::string& lang, const std::string& display)
{
    std::vector<std::string> environment;
    for (const std::string& entry : currentEnvironment()) {
        const std::string name = entry.substr(0, entry.find('='));
        if (name.rfind("LC_", 0) != 0 && name != "LANG" && name != "LOCPATH" && name != "DISPLAY"
            && name != "QT_QPA_PLATFORM")
            environment.push_back(entry);
    }
    environment.insert(environment.end(),
        {"LOCPATH=" + locales.string(), "DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"});
    if (!lang.empty())
        environment.push_back("LANG=" + lang);
    return environment;
}

// The window's legacy title (WM_NAME) in UTF-8, as a client of a UTF-8 locale reads it.
std::string legacyTitle(const std::string& display, unsigned long window)
{
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    std::string title = "(not read)";
    if (std::setlocale(LC_CTYPE, "C.UTF-8") && XSupportsLocale()) {
        if (Display* connection = XOpenDisplay(display.c_str())) {
            XTextProperty property {};
            if (XGetWMName(connection, window, &property)) {
                char** texts = nullptr;
                int count = 0;
                if (XmbTextPropertyToTextList(connection, &property, &texts, &count) >= Success) {
                    title.clear();
                    for (int i = 0; i < count; ++i)
                        title += texts[i];
                    XFreeStringList(texts);
                }
                XFree(property.value);
            }
            XCloseDisplay(connection);
        }
    }
    std::setlocale(LC_CTYPE, before.c_str());
    return title;
}

} // namespace

TEST(ToolkitLocale, TheUsersCharacterLocaleStaysWithOrWithoutChinese)
{
    const fs::path machineLocale = "/usr/lib/locale/C.utf8";
    ASSERT_TRUE(fs::is_directory(machineLocale)) << "the C library's C.UTF-8 is missing (Debian: libc-bin)";
    const tarvix::test::ScratchFolder scratch("tarvix_locale");
    XServer server;
    ASSERT_FALSE(server.display.empty()) << "the X server did not start (Debian: xvfb)";

    // The C library names a locale after its folder: C.UTF-8's data under the Chinese name
    // stands in for a machine that has Chinese.
    // Without LANG the environment gives the C library no character type but "C"; the programs'
    // texts are UTF-8 all the same.
    const struct {
        const char* machine;
        std::vector<std::string> locales;
        std::string lang;
        const char* time;
    } machines[] = {
        {"C.UTF-8 only, as a fresh Debian", {"C.utf8"}, "C.UTF-8", "C.UTF-8"},
        {"with zh_CN.UTF-8", {"C.utf8", "zh_CN.utf8"}, "C.UTF-8", "zh_CN.UTF-8"},
        {"no LANG, as a bare chroot or service", {"C.utf8"}, "", "C"},
    };
    for (const auto& m : machines) {
        SCOPED_TRACE(m.machine);
        const fs::path locales = scratch.path / std::to_string(&m - machines);
        fs::create_directories(locales);
        for (const std::string& name : m.locales)
            fs::create_directory_symlink(machineLocale, locales / name);

        int input[2], output[2];
        ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
        Process program({TARVIX_TOOLKIT_START}, userEnvironment(locales, m.lang, server.display), input[0], output[1], -1);
        ::close(input[0]);
        ::close(output[1]);
        FILE* said = ::fdopen(output[0], "r");
        std::map<std::string, std::string> facts;
        char* buffer = nullptr;
        size_t size = 0;
        for (ssize_t n; !facts.count("window") && (n = ::getline(&buffer, &size, said)) > 0;) {
            std::string line(buffer, n - (buffer[n - 1] == '\n'));
            const size_t space = line.find(' ');
            facts[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
        }
        ::free(buffer);

        EXPECT_EQ(facts["codeset"], "UTF-8");
        EXPECT_EQ(facts["ctype"], "C.UTF-8");
        EXPECT_EQ(facts["time"], m.time);
        EXPECT_EQ(facts["wide"], "2") << "characters of \"登录\" as the C library converts it";
        if (facts.count("window"))
            EXPECT_EQ(legacyTitle(server.display, std::stoul(facts["window"])), " 登录");
        else
            ADD_FAILURE() << "the program showed no window";

        ::close(input[1]);
        EXPECT_EQ(program.wait(), 0);
        ::fclose(said);
    }
}
