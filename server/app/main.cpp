// TarvixServiceExpress: the application server program.

#include "server/app/servicemode.h"

#include <filesystem>
#include <iostream>
#include <string_view>
#include <unistd.h>

namespace {

std::filesystem::path programFolder(const char* argv0)
{
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        self = std::filesystem::absolute(argv0);
    return self.parent_path();
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--service")
            return tarvix::server::runServiceMode(programFolder(argv[0]));
    }
    std::cerr << "用法：TarvixServiceExpress --service（无窗口运行，设置取自程序目录下的 Setup.ini）\n";
    return 2;
}
