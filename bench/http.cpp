// Reading a large answer through the libcurl transport with the byte-exact cap, as the image
// routes do (tens of MiB), from a local server on 127.0.0.1.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <thread>

#include "platform/http/http.hpp"

namespace {

using namespace brindlery::platform;

// Runs an HTTP server on its own thread and times a client session that fetches from it within the
// same process. The server answers /big with a fixed number of bytes, sent piecewise from one
// shared block, so no body of full size is held on its side. The constructor returns only once the
// server is running, so a url() taken afterwards can be fetched at once.
class Server {
public:
    explicit Server(std::size_t size) : block_(65536, 'x') {
        server_.Get("/big", [this, size](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(size, "application/octet-stream",
                                     [this](std::size_t, std::size_t length, httplib::DataSink& sink) {
                                         // The provider is called again until size bytes are sent,
                                         // with length being what remains: 2 MiB takes 32 blocks
                                         // of 64 KiB.
                                         return sink.write(block_.data(), std::min(length, block_.size()));
                                     });
        });
        // Binding comes before the thread starts, so port_ is set before anyone asks for the
        // address.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Server() {
        // stop() makes the listening call return; without it join() would wait forever.
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/big"; }

private:
    std::string block_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

void BM_HttpFetchCapped(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    Server server(size);
    http::Request request;
    request.url = server.url();
    const http::Session session;
    for (auto _ : state) {
        // The cap equals the body size exactly, the largest answer that still fits.
        auto response = session.fetch(request, size);
        benchmark::DoNotOptimize(response.body.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_HttpFetchCapped)->Arg(64 << 10)->Arg(2 << 20)->Arg(26 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
