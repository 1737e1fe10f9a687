#pragma once

// The HTTP side of the application server: "/REMOTEQUERY" (any letter case) runs remote
// functions in either encoding; "/" and "/QUERY" go to a page handler when one is set.

#include <httplib.h>

#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>

#include "platform/remote/functiongroup.h"
#include "platform/remote/limits.h"
#include "platform/remote/workerpool.h"

namespace tarvix::remote {

// Optional session token, sent by a client that has one and answered by a handler that sets one.
inline constexpr char kSessionHeader[] = "X-Tarvix-Session";
inline constexpr char kRemotePath[] = "/REMOTEQUERY";

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 0;  // 0: any free port
  std::size_t threads = 16;  // calls worked on at once; the others wait their turn
  std::size_t maxConnections = 1024;  // connections served at once, each on a thread of its own
  // How long an idle connection is kept; stop() waits at most this long for idle callers.
  int keepAliveSeconds = 5;
  DecodeLimits limits;
};

using PageHandler = std::function<void(const httplib::Request&, httplib::Response&)>;

class RemoteServer {
 public:
  // The group must outlive the server.
  explicit RemoteServer(const FunctionGroup& group, ServerOptions options = {});
  ~RemoteServer();
  RemoteServer(const RemoteServer&) = delete;
  RemoteServer& operator=(const RemoteServer&) = delete;

  void setPageHandler(PageHandler handler);
  // Told the number of open connections after every change, from the worker threads.
  void setConnectionObserver(std::function<void(int)> observer);

  // Binds and starts listening; returns the port. Throws std::runtime_error when it cannot bind.
  int start();
  // Stops listening and waits for the calls in progress.
  void stop();
  bool isListening() const;
  int port() const { return port_; }
  int activeConnections() const;

 private:
  void route(const httplib::Request& req, httplib::Response& res);
  void remoteCall(const httplib::Request& req, httplib::Response& res);

  const FunctionGroup& group_;
  ServerOptions options_;
  mutable std::mutex mutex_;
  PageHandler pageHandler_;
  std::function<void(int)> observer_;
  std::unique_ptr<httplib::Server> server_;
  std::thread listener_;
  WorkerPool* pool_ = nullptr;  // owned by the HTTP server while it listens
  std::unique_ptr<std::counting_semaphore<>> calls_;
  int port_ = 0;
};

}  // namespace tarvix::remote
