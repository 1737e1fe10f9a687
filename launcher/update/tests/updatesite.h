#pragma once

// Test support: a folder served over HTTP on 127.0.0.1 by cpp-httplib, with a fault switch per
// path, and the bits of a test install (files as bytes, snapshots of a tree).

#include <httplib.h>

#include <QCoreApplication>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tarvix::launcher::test {

namespace fs = std::filesystem;

// Qt's network classes need an application object; made on first use, never destroyed.
inline QCoreApplication& coreApplication()
{
    static int argc = 1;
    static char name[] = "tarvix_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                                : new QCoreApplication(argc, argv);
    return *app;
}

inline std::string readBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeBytes(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Every entry below a folder: "dir/" for folders, else the bytes and the permission bits.
inline std::map<std::string, std::string> snapshot(const fs::path& root)
{
    std::map<std::string, std::string> tree;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = e.path().lexically_relative(root).generic_string();
        if (e.is_directory())
            tree[name + "/"] = "";
        else
            tree[name] = readBytes(e.path()) + "|mode " +
                         std::to_string(unsigned(fs::symlink_status(e.path()).permissions() & fs::perms::all));
    }
    return tree;
}

class UpdateSite {
public:
    enum class Fault {
        None,
        NotFound,       // 404
        Truncated,      // the full length announced, half sent, connection closed
        WrongBytes,     // the right length, one byte changed
        OverLong,       // more bytes than the file has, the length announced
        OverLongStream, // more bytes than the file has, sent in chunks without a length
        Stall,          // half sent, then nothing until the site goes
        RedirectToFile, // 302 to a file: address
    };

    explicit UpdateSite(fs::path folder)
        : folder_(std::move(folder))
    {
        server_.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() before the loop runs would be missed and the thread never end.
        while (!server_.is_running())
            std::this_thread::yield();
    }

    ~UpdateSite()
    {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        released_cv_.notify_all();
        server_.stop();
        thread_.join();
    }

    int port() const { return port_; }
    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
    }

    void setFault(const std::string& path, Fault fault)
    {
        std::lock_guard lock(mutex_);
        faults_[path] = fault;
    }
    // The n-th request of the path gets bodies[n] (the last one from then on) instead of the file.
    void setBodies(const std::string& path, std::vector<std::string> bodies)
    {
        std::lock_guard lock(mutex_);
        bodies_[path] = std::move(bodies);
    }
    int requests(const std::string& path) const
    {
        std::lock_guard lock(mutex_);
        auto it = requests_.find(path);
        return it == requests_.end() ? 0 : it->second;
    }

private:
    void serve(const httplib::Request& req, httplib::Response& res)
    {
        const std::string path = req.matches[1];
        Fault fault = Fault::None;
        std::string body;
        {
            std::lock_guard lock(mutex_);
            const int n = requests_[path]++;
            if (auto it = faults_.find(path); it != faults_.end())
                fault = it->second;
            if (auto it = bodies_.find(path); it != bodies_.end())
                body = it->second[std::min<std::size_t>(std::size_t(n), it->second.size() - 1)];
            else if (fs::is_regular_file(folder_ / path))
                body = readBytes(folder_ / path);
            else
                fault = Fault::NotFound;
        }
        const std::string type = "application/octet-stream";
        switch (fault) {
        case Fault::None:
            res.set_content(body, type);
            break;
        case Fault::NotFound:
            res.status = 404;
            res.set_content("not found", "text/plain");
            break;
        case Fault::WrongBytes:
            body[body.size() / 2] = char(body[body.size() / 2] ^ 0x5A);
            res.set_content(body, type);
            break;
        case Fault::OverLong:
            res.set_content(body + std::string(4096, 'x'), type);
            break;
        case Fault::OverLongStream:
            res.set_chunked_content_provider(type, [body](std::size_t offset, httplib::DataSink& sink) {
                if (offset > body.size() * 4)
                    sink.done();
                else
                    sink.write(body.data(), body.size());
                return true;
            });
            break;
        case Fault::Truncated:
        case Fault::Stall:
            res.set_content_provider(body.size(), type,
                                     [this, body, fault](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         if (offset == 0)
                                             sink.write(body.data(), body.size() / 2);
                                         if (fault == Fault::Stall) {
                                             std::unique_lock lock(mutex_);
                                             released_cv_.wait(lock, [this] { return released_; });
                                         }
                                         return false;
                                     });
            break;
        case Fault::RedirectToFile:
            res.set_redirect("file:///etc/hostname");
            break;
        }
    }

    fs::path folder_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable released_cv_;
    bool released_ = false;
    std::map<std::string, Fault> faults_;
    std::map<std::string, std::vector<std::string>> bodies_;
    std::map<std::string, int> requests_;
};

} // namespace tarvix::launcher::test
