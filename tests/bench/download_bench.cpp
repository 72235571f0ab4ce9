// The download's cost: an archive of 1 MB and one of 16 MB, each received in 4 KB segments and unpacked. The
// time must grow about linearly (16 MB at most 20 times 1 MB) and the heap at its peak must stay within
// three times the image. Prints the figures and fails when either bound is broken.
#include <malloc.h>
#include <zlib.h>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocator statistics (its public interface; the compiler ships no header here).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "update/net/http/http_client.h"
#include "update/net/net_log.h"
#include "update/net/unzip.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t kMegabyte = 1 << 20;
constexpr size_t kSegment = 4096;
constexpr double kMostTimeRatio = 20.0;
constexpr double kMostPeakRatio = 3.0;
constexpr int kRounds = 5;

// Under the address sanitizer its allocator keeps the count; otherwise the C library's does.
size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// An image that compresses about as a firmware image does: runs of filler between random stretches.
Bytes MakeImage(size_t size) {
  Bytes image(size, 0xFF);
  std::mt19937 random(7);
  for (size_t at = 0; at < size; at += 4 * kSegment)
    for (size_t i = at; i < std::min(size, at + kSegment); i++) image[i] = uint8_t(random());
  return image;
}

void Put16(Bytes& b, uint16_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
void Put32(Bytes& b, uint32_t v) { Put16(b, uint16_t(v)), Put16(b, uint16_t(v >> 16)); }

// One local entry, raw deflate.
Bytes Zip(const Bytes& image, const std::string& name) {
  Bytes deflated(compressBound(image.size()) + 64);
  z_stream z{};
  deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  z.next_in = const_cast<uint8_t*>(image.data());
  z.avail_in = uInt(image.size());
  z.next_out = deflated.data();
  z.avail_out = uInt(deflated.size());
  deflate(&z, Z_FINISH);
  deflated.resize(z.total_out);
  deflateEnd(&z);
  Bytes zip;
  Put32(zip, 0x04034B50);
  Put16(zip, 20), Put16(zip, 0), Put16(zip, 8), Put16(zip, 0), Put16(zip, 0);
  Put32(zip, uint32_t(crc32(0, image.data(), uInt(image.size()))));
  Put32(zip, uint32_t(deflated.size())), Put32(zip, uint32_t(image.size()));
  Put16(zip, uint16_t(name.size())), Put16(zip, 0);
  zip.insert(zip.end(), name.begin(), name.end());
  zip.insert(zip.end(), deflated.begin(), deflated.end());
  return zip;
}

// The server's reply in 4 KB segments; it samples the heap at every receive.
class Server final : public update::net::ByteStream {
 public:
  explicit Server(const Bytes& body) {
    std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    reply_.assign(head.begin(), head.end());
    reply_.insert(reply_.end(), body.begin(), body.end());
  }
  bool IsConnected() const override { return connected_; }
  efi::Status Connect() override { return connected_ = true, EFI_SUCCESS; }
  efi::Status Send(std::span<const uint8_t>) override { return EFI_SUCCESS; }
  efi::Status Receive(std::span<uint8_t> buffer, size_t* received, uint32_t) override {
    peak = std::max(peak, HeapInUse());
    size_t n = std::min({kSegment, buffer.size(), reply_.size() - at_});
    if (!n) return EFI_TIMEOUT;
    std::memcpy(buffer.data(), reply_.data() + at_, n);
    at_ += n;
    *received = n;
    return EFI_SUCCESS;
  }
  void Close() override { connected_ = false; }
  size_t peak = 0;

 private:
  Bytes reply_;
  size_t at_ = 0;
  bool connected_ = false;
};

struct Figures {
  double seconds;
  size_t peak;  // above the heap in use before the download, the test's own copies left out
};

Figures Download(const Bytes& zip, size_t image_size) {
  Figures best{1e9, 0};
  for (int round = 0; round < kRounds; round++) {
    Server server(zip);
    size_t base = HeapInUse();
    // Processor time, not wall time: the figure holds while other tests share the machine.
    std::clock_t start = std::clock();
    update::net::OwnedBytes body;
    efi::Status status = update::net::HttpGet(server, "bios.update.invalid", "/K.zip", &body);
    server.peak = std::max(server.peak, HeapInUse());
    update::net::UnzippedImage out{};
    if (status == EFI_SUCCESS) status = update::net::UnzipFirstEntry({body.data(), body.size()}, &out);
    server.peak = std::max(server.peak, HeapInUse());
    double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    if (status != EFI_SUCCESS || out.image.size() != image_size) {
      std::printf("download failed: status %llx\n", (unsigned long long)status);
      std::exit(1);
    }
    best.seconds = std::min(best.seconds, seconds);
    best.peak = std::max(best.peak, server.peak - std::min(base, server.peak));
  }
  return best;
}

}  // namespace

int main() {
  update::net::SetLogSink([](const char*) {});
  Bytes small = MakeImage(kMegabyte), large = MakeImage(16 * kMegabyte);
  Bytes small_zip = Zip(small, "K770T-LYNXES-4902.CAP"), large_zip = Zip(large, "K770T-LYNXES-4902.CAP");
  Figures one = Download(small_zip, small.size());
  Figures sixteen = Download(large_zip, large.size());
  double time_ratio = sixteen.seconds / one.seconds;
  double peak_ratio = double(sixteen.peak) / double(large.size());
  std::printf("download 1 MB: %.2f ms, peak %.2f MB\n", one.seconds * 1e3, one.peak / double(kMegabyte));
  std::printf("download 16 MB: %.2f ms, peak %.2f MB\n", sixteen.seconds * 1e3,
              sixteen.peak / double(kMegabyte));
  std::printf("time 16 MB / 1 MB: %.1f (at most %.0f); peak / image: %.2f (at most %.0f)\n", time_ratio,
              kMostTimeRatio, peak_ratio, kMostPeakRatio);
  return time_ratio <= kMostTimeRatio && peak_ratio <= kMostPeakRatio ? 0 : 1;
}
