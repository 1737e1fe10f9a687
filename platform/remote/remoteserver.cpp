#include "platform/remote/remoteserver.h"

#include <sys/socket.h>

#include <algorithm>
#include <stdexcept>

#include "platform/remote/msgpackcodec.h"
#include "platform/remote/xmlrpccodec.h"

namespace tarvix::remote {

namespace {
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}
}  // namespace

RemoteServer::RemoteServer(const FunctionGroup& group, ServerOptions options)
    : group_(group), options_(std::move(options)) {}

RemoteServer::~RemoteServer() { stop(); }

void RemoteServer::setPageHandler(PageHandler handler) {
  std::lock_guard lock(mutex_);
  pageHandler_ = std::move(handler);
}

void RemoteServer::setConnectionObserver(std::function<void(int)> observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

int RemoteServer::start() {
  std::lock_guard lock(mutex_);
  if (server_) return port_;
  auto server = std::make_unique<httplib::Server>();
  const auto handler = [this](const httplib::Request& req, httplib::Response& res) { route(req, res); };
  server->Get(".*", handler);
  server->Post(".*", handler);
  server->Put(".*", handler);
  server->Patch(".*", handler);
  server->Delete(".*", handler);
  server->Options(".*", handler);
  server->set_payload_max_length(options_.limits.maxBody);
  // The library's default also sets SO_REUSEPORT, which lets a second server bind the same
  // port and silently take half of the calls. Address reuse alone still allows a quick restart.
  server->set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  server->set_keep_alive_max_count(1000);
  server->set_keep_alive_timeout(options_.keepAliveSeconds);
  // Replies are small and latency-bound; don't let Nagle wait for the peer's delayed ack.
  server->set_tcp_nodelay(true);
  calls_ = std::make_unique<std::counting_semaphore<>>(
      static_cast<std::ptrdiff_t>(std::max<std::size_t>(options_.threads, 1)));
  const std::size_t connections = std::max(options_.maxConnections, options_.threads);
  server->new_task_queue = [this, connections] {
    auto* pool = new WorkerPool(connections, [this](int n) {
      std::function<void(int)> observer;
      {
        std::lock_guard lock(mutex_);
        observer = observer_;
      }
      if (observer) observer(n);
    });
    std::lock_guard lock(mutex_);
    if (server_) pool_ = pool;  // not when stop() came first
    return pool;
  };
  int port = options_.port;
  if (port == 0) {
    port = server->bind_to_any_port(options_.host);
    if (port <= 0) throw std::runtime_error("cannot listen on " + options_.host);
  } else if (!server->bind_to_port(options_.host, port)) {
    throw std::runtime_error("cannot listen on " + options_.host + ":" + std::to_string(port));
  }
  port_ = port;
  server_ = std::move(server);
  auto ended = std::make_shared<std::atomic<bool>>(false);
  listener_ = std::thread([s = server_.get(), ended] {
    s->listen_after_bind();
    *ended = true;
  });
  // A stop() before the loop runs would be lost, so wait until it does (a few microseconds).
  while (!server_->is_running() && !*ended) std::this_thread::yield();
  return port_;
}

void RemoteServer::stop() {
  std::unique_ptr<httplib::Server> server;
  std::thread listener;
  {
    std::lock_guard lock(mutex_);
    server = std::move(server_);
    listener = std::move(listener_);
    pool_ = nullptr;  // the HTTP server frees it when it stops
  }
  if (!server) return;
  server->stop();
  if (listener.joinable()) listener.join();
}

bool RemoteServer::isListening() const {
  std::lock_guard lock(mutex_);
  return server_ && server_->is_running();
}

int RemoteServer::activeConnections() const {
  std::lock_guard lock(mutex_);
  return pool_ ? pool_->connections() : 0;
}

void RemoteServer::route(const httplib::Request& req, httplib::Response& res) {
  calls_->acquire();
  struct Release {
    std::counting_semaphore<>& calls;
    ~Release() { calls.release(); }
  } release{*calls_};
  const std::string path = upper(req.path);
  if (path == kRemotePath) {
    if (req.method != "POST") {
      res.status = 405;
      res.set_header("Allow", "POST");
      return;
    }
    remoteCall(req, res);
    return;
  }
  if (req.path == "/" || path == "/QUERY") {
    PageHandler page;
    {
      std::lock_guard lock(mutex_);
      page = pageHandler_;
    }
    if (page) {
      page(req, res);
      return;
    }
  }
  res.status = 404;
}

void RemoteServer::remoteCall(const httplib::Request& req, httplib::Response& res) {
  const std::string contentType = req.get_header_value("Content-Type");
  const bool xml = looksLikeXmlRpc(contentType, req.body);
  Call call;
  try {
    call = xml ? decodeXmlRpcCall(req.body, contentType, options_.limits) : decodeMsgPackCall(req.body, options_.limits);
  } catch (const DecodeError& e) {
    res.status = 400;
    res.set_content(e.what(), "text/plain; charset=utf-8");
    return;
  }
  CallContext context;
  context.encoding = xml ? Encoding::XmlRpc : Encoding::MsgPack;
  context.remoteAddress = req.remote_addr;
  context.session = req.get_header_value(kSessionHeader);
  const Value result = group_.execute(call, context);
  std::string body;
  try {
    body = xml ? encodeXmlRpcResponse(result) : encodeMsgPackValue(result);
  } catch (const std::exception& e) {
    // A handler produced something the wire cannot carry: the caller still gets one value.
    body = xml ? encodeXmlRpcResponse(Value::error(e.what())) : encodeMsgPackValue(Value::error(e.what()));
  }
  if (!context.replySession.empty()) res.set_header(kSessionHeader, context.replySession);
  res.status = 200;
  res.set_content(std::move(body), std::string(xml ? kXmlContentType : kMsgPackContentType));
}

}  // namespace tarvix::remote
