// The byte streams over memory, C++ streams and file descriptors: what they hand out, how they
// end, and the read errors they give.
#include "svgfill/xmltree/sources.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <ostream>
#include <string>
#include <type_traits>
#include <string_view>
#include <thread>
#include <vector>

#include "read_write.h"
#include "svgfill/xmltree/document.h"

namespace svgfill::testing {
namespace {

using xmltree::FdSource;
using xmltree::MemorySource;
using xmltree::StreamSource;

// Everything a source hands out with buffers of `size` bytes, and how it stopped.
struct Drained {
  std::string bytes;
  bool ended = false;
  Error err;
};

Drained Drain(ByteSource& source, std::size_t size) {
  Drained out;
  std::vector<unsigned char> buffer(size);
  for (int reads = 0; reads < 100000; ++reads) {
    ReadResult r = source.read(buffer);
    EXPECT_LE(r.count, size);
    out.bytes.append(reinterpret_cast<const char*>(buffer.data()), r.count);
    if (r.err) {
      out.err = std::move(r.err);
      return out;
    }
    if (r.end) {
      out.ended = true;
      return out;
    }
  }
  ADD_FAILURE() << "the source never ended";
  return out;
}

// A document of about 10 KiB, so that it crosses the reader's 4096-byte buffer twice.
std::string LargeDocument() {
  std::string doc = "<?xml version=\"1.0\"?><svg xmlns:inkscape=\"i\">";
  for (int i = 0; i < 300; ++i) doc += "<g inkscape:label=\"l" + std::to_string(i) + "\">é</g>\n";
  return doc + "</svg>";
}

// A descriptor to read `bytes` from: a pipe, or an unlinked temporary file. Closed on
// destruction.
class Descriptor {
 public:
  static Descriptor Pipe(std::string_view bytes) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    // The documents here fit in a pipe's buffer, so everything is written before reading.
    EXPECT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fds[1]);
    return Descriptor(fds[0]);
  }

  static Descriptor File(std::string_view bytes) {
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    int fd = ::dup(::fileno(file));
    std::fclose(file);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    EXPECT_EQ(::lseek(fd, 0, SEEK_SET), 0);
    return Descriptor(fd);
  }

  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int fd() const { return fd_; }

 private:
  explicit Descriptor(int fd) : fd_(fd) {}
  int fd_;
};

// Each adapter over the same bytes, handed to `use`.
using UseSource = std::function<void(ByteSource&)>;
struct Adapter {
  const char* name;
  std::function<void(std::string_view bytes, const UseSource& use)> over;
};
void PrintTo(const Adapter& c, std::ostream* os) {
  *os << c.name;
}

const Adapter kAdapters[] = {
    {"memory",
     [](std::string_view bytes, const UseSource& use) {
       MemorySource source(bytes);
       use(source);
     }},
    {"string stream",
     [](std::string_view bytes, const UseSource& use) {
       std::istringstream in{std::string(bytes)};
       StreamSource source(in);
       use(source);
     }},
    {"stream throwing on every state",
     [](std::string_view bytes, const UseSource& use) {
       std::istringstream in{std::string(bytes)};
       in.exceptions(std::ios::eofbit | std::ios::failbit | std::ios::badbit);
       StreamSource source(in);
       use(source);
     }},
    {"pipe",
     [](std::string_view bytes, const UseSource& use) {
       Descriptor d = Descriptor::Pipe(bytes);
       FdSource source(d.fd());
       use(source);
     }},
    {"file",
     [](std::string_view bytes, const UseSource& use) {
       Descriptor d = Descriptor::File(bytes);
       FdSource source(d.fd());
       use(source);
     }},
};

class AdapterTest : public ::testing::TestWithParam<Adapter> {};

TEST_P(AdapterTest, HandsOutEveryByteThenEnds) {
  const std::string large = LargeDocument();
  const std::string_view inputs[] = {"", "<a/>", std::string_view("\0\xff<", 3), large};
  const std::size_t sizes[] = {1, 7, 4096, 65536};
  for (std::string_view input : inputs) {
    for (std::size_t size : sizes) {
      GetParam().over(input, [&](ByteSource& source) {
        Drained d = Drain(source, size);
        EXPECT_EQ(d.bytes, input) << "buffer " << size;
        EXPECT_TRUE(d.ended) << "buffer " << size;
        EXPECT_FALSE(d.err) << d.err.message();
      });
    }
  }
}

TEST_P(AdapterTest, ParseDocumentReadsTheWholeDocument) {
  const std::string doc = LargeDocument();
  const std::string expected = ReadAndWriteOnce(doc, {}).output;
  ASSERT_FALSE(expected.empty());
  GetParam().over(doc, [&](ByteSource& source) {
    xmltree::ParseResult parsed = xmltree::ParseDocument(source);
    ASSERT_FALSE(parsed.err) << parsed.err.message();
    EXPECT_EQ(xmltree::OutputDocument(parsed.document->root()).text, expected);
  });
}

INSTANTIATE_TEST_SUITE_P(Sources, AdapterTest, ::testing::ValuesIn(kAdapters), CaseNamer());

// A temporary string would be gone before the first read: such a source does not compile.
static_assert(!std::is_constructible_v<xmltree::MemorySource, std::string&&>);
static_assert(std::is_constructible_v<xmltree::MemorySource, const std::string&>);
static_assert(std::is_constructible_v<xmltree::MemorySource, const char*>);

TEST(MemorySourceTest, EmptyBufferTakesNothingAndDoesNotEnd) {
  MemorySource source("<a/>");
  ReadResult r = source.read({});
  EXPECT_EQ(r.count, 0u);
  EXPECT_FALSE(r.end);
  EXPECT_FALSE(r.err);
  EXPECT_EQ(Drain(source, 2).bytes, "<a/>");
}

// A stream buffer that hands out `data` and then fails the way a broken device would.
class BrokenBuffer final : public std::streambuf {
 public:
  explicit BrokenBuffer(std::string data) : data_(std::move(data)) {
    setg(data_.data(), data_.data(), data_.data() + data_.size());
  }

 protected:
  int_type underflow() override { throw std::runtime_error("device gone"); }

 private:
  std::string data_;
};

struct StreamErrorCase {
  const char* name;
  std::function<void(std::istream&)> prepare;
  std::string sourceName;  // empty for the default
  std::string error;
};
void PrintTo(const StreamErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class StreamErrorTest : public ::testing::TestWithParam<StreamErrorCase> {};

TEST_P(StreamErrorTest, ReportsTheFailureAsAReadError) {
  const StreamErrorCase& c = GetParam();
  BrokenBuffer buffer("<svg>");
  std::istream in(&buffer);
  c.prepare(in);
  auto source = c.sourceName.empty() ? std::make_unique<StreamSource>(in)
                                     : std::make_unique<StreamSource>(in, c.sourceName);
  xmltree::ParseResult parsed = xmltree::ParseDocument(*source);
  EXPECT_EQ(parsed.document, nullptr);
  EXPECT_EQ(parsed.err.kind(), ErrorKind::Read);
  EXPECT_EQ(parsed.err.message(), c.error);
}

const StreamErrorCase kStreamErrorCases[] = {
    {"device fails after some bytes", [](std::istream&) {}, "", "read stream: stream failed"},
    {"named stream", [](std::istream&) {}, "drawing.svg", "read drawing.svg: stream failed"},
    {"exceptions enabled", [](std::istream& in) { in.exceptions(std::ios::badbit); }, "",
     "read stream: stream failed"},
    {"already failed", [](std::istream& in) { in.setstate(std::ios::failbit); }, "",
     "read stream: stream failed"},
    {"already bad", [](std::istream& in) { in.setstate(std::ios::badbit); }, "",
     "read stream: stream failed"},
    {"bad at its end of file",
     [](std::istream& in) { in.setstate(std::ios::eofbit | std::ios::badbit); }, "",
     "read stream: stream failed"},
};

INSTANTIATE_TEST_SUITE_P(Sources, StreamErrorTest, ::testing::ValuesIn(kStreamErrorCases),
                         CaseNamer());

TEST(StreamSourceTest, StreamAlreadyAtItsEndIsEmpty) {
  std::istringstream in("x");
  in.get();
  in.get();  // sets eofbit and failbit, as a finished read does
  StreamSource source(in);
  Drained d = Drain(source, 16);
  EXPECT_EQ(d.bytes, "");
  EXPECT_TRUE(d.ended);
  EXPECT_FALSE(d.err);
}

TEST(StreamSourceTest, LeavesTheStreamAfterTheLastByteHandedOut) {
  std::istringstream in("abcdef");
  StreamSource source(in);
  unsigned char buffer[2];
  ASSERT_EQ(source.read(buffer).count, 2u);
  EXPECT_EQ(in.get(), 'c');
}

// A descriptor read error reaches ParseDocument's caller as the adapter made it.
struct FdErrorCase {
  const char* name;
  std::function<std::vector<int>()> open;  // the descriptor to read first, then any to keep open
  std::string sourceName;
  xmltree::ErrorDescriber describe;  // empty for the library's own table
  std::function<std::string(int fd)> error;
};
void PrintTo(const FdErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class FdErrorTest : public ::testing::TestWithParam<FdErrorCase> {};

TEST_P(FdErrorTest, ReportsTheFailureAsAReadError) {
  const FdErrorCase& c = GetParam();
  std::vector<int> fds = c.open();
  const int fd = fds.front();
  FdSource source(fd, c.sourceName, c.describe);
  xmltree::ParseResult parsed = xmltree::ParseDocument(source);
  for (int open : fds) {
    if (open >= 0) ::close(open);
  }
  EXPECT_EQ(parsed.document, nullptr);
  EXPECT_EQ(parsed.err.kind(), ErrorKind::Read);
  EXPECT_EQ(parsed.err.message(), c.error(fd));
}

std::vector<int> OpenDirectory() {
  return {::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
}

// The read end of a pipe whose write end stays open, so that no data is ever ready.
std::vector<int> EmptyNonBlockingPipe() {
  int fds[2];
  EXPECT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
  return {fds[0], fds[1]};
}

const FdErrorCase kFdErrorCases[] = {
    {"directory", OpenDirectory, "", nullptr,
     [](int fd) { return "read fd " + std::to_string(fd) + ": is a directory"; }},
    {"named directory", OpenDirectory, "templates", nullptr,
     [](int) { return std::string("read templates: is a directory"); }},
    {"caller's own description", OpenDirectory, "templates",
     [](int number) { return number == EISDIR ? "a folder" : "other"; },
     [](int) { return std::string("read templates: a folder"); }},
    {"descriptor not open", [] { return std::vector<int>{-1}; }, "", nullptr,
     [](int) { return std::string("read fd -1: bad file descriptor"); }},
    {"nothing ready on a non-blocking pipe", EmptyNonBlockingPipe, "in", nullptr,
     [](int) { return std::string("read in: resource temporarily unavailable"); }},
};

INSTANTIATE_TEST_SUITE_P(Sources, FdErrorTest, ::testing::ValuesIn(kFdErrorCases), CaseNamer());

TEST(DescribeReadErrorTest, NumberWithoutDescriptionIsWrittenInDecimal) {
  EXPECT_EQ(xmltree::DescribeReadError(12345), "errno 12345");
}

std::atomic<int> signalsCaught{0};

// Whether thread `tid` of this process sleeps in read(2) on a pipe: its wait channel is the
// kernel's pipe_read (anon_pipe_read in newer kernels), or, where wait channels are not shown,
// its system call is read(2) on `fd`. Under qemu's user-mode emulation the thread is the
// host's, which reads for it, so the wait channel tells it there too.
bool BlockedInPipeRead(pid_t tid, int fd) {
  const std::string task = "/proc/self/task/" + std::to_string(tid) + "/";
  std::ifstream wchan(task + "wchan");
  std::string channel;
  if (std::getline(wchan, channel) && channel.ends_with("pipe_read")) return true;
  std::ifstream syscall(task + "syscall");
  std::string number;
  std::string argument;
  return syscall >> number >> argument && number == std::to_string(SYS_read) &&
         std::stoll(argument, nullptr, 16) == fd;
}

// Waits up to 20 seconds for `done`, looking every millisecond.
bool WaitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A signal handled without SA_RESTART interrupts a blocked read with EINTR; the adapter must
// read again rather than report it. Nothing here depends on timing: each signal is sent only
// once the reader sleeps in read(2), and the next step waits until the reader, having caught
// it, sleeps in read(2) again.
// Reads of less than 64 KiB are served from the source's own buffer, larger ones go to the
// system: every size on either side of that, and sizes that change from read to read, hand out
// the file's bytes in order.
TEST(FdSourceTest, ReadsOfEverySizeAroundItsBufferGiveTheFileInOrder) {
  std::string bytes(3 * FdSource::kReadAhead + 123, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  const std::size_t k = FdSource::kReadAhead;
  const std::vector<std::vector<std::size_t>> plans = {
      {1}, {4096}, {k - 1}, {k}, {k + 1}, {1, k, 7, k + 1, k - 1}, {k + 5, 3, 2 * k}};
  for (const std::vector<std::size_t>& plan : plans) {
    Descriptor d = Descriptor::File(bytes);
    FdSource source(d.fd());
    std::string read;
    std::vector<unsigned char> buffer(2 * k + 1);
    bool ended = false;
    for (std::size_t step = 0; step < 1000000 && !ended; ++step) {
      const std::size_t size = plan[step % plan.size()];
      const ReadResult r = source.read(std::span<unsigned char>(buffer.data(), size));
      ASSERT_FALSE(r.err) << r.err.message();
      ASSERT_LE(r.count, size);
      read.append(reinterpret_cast<const char*>(buffer.data()), r.count);
      ended = r.end;
    }
    EXPECT_TRUE(ended) << plan.size();
    EXPECT_TRUE(read == bytes) << plan.size() << " " << plan[0];
  }
}

TEST(FdSourceTest, RepeatsAnInterruptedRead) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t readerTid = ::gettid();
  {
    // The system must show a reader sleeping in read(2), or this test cannot see it.
    int probe[2];
    ASSERT_EQ(::pipe(probe), 0);
    pid_t probeTid = 0;
    std::atomic<bool> started{false};
    std::thread blocked([&] {
      probeTid = ::gettid();
      started = true;
      char byte = 0;
      EXPECT_EQ(::read(probe[0], &byte, 1), 0);
    });
    ASSERT_TRUE(WaitFor([&] { return started.load(); }));
    const bool seen = WaitFor([&] { return BlockedInPipeRead(probeTid, probe[0]); });
    ::close(probe[1]);
    blocked.join();
    ::close(probe[0]);
    if (!seen) GTEST_SKIP() << "this system shows no thread sleeping in read(2)";
  }

  struct sigaction action = {};
  action.sa_handler = [](int) { signalsCaught.fetch_add(1); };
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  struct sigaction previous = {};
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

  const pthread_t reader = ::pthread_self();
  signalsCaught = 0;
  std::vector<std::string> missed;
  std::thread writer([&] {
    const auto blocked = [&] { return BlockedInPipeRead(readerTid, fds[0]); };
    // Interrupts the reader while it sleeps in read(2), then sees it read again.
    // After a first miss the reader may never read again: nothing more is waited for.
    const auto interrupt = [&](const char* when) {
      if (!missed.empty()) return;
      if (!WaitFor(blocked)) missed.push_back(std::string("reader never blocked ") + when);
      const int caught = signalsCaught.load();
      ::pthread_kill(reader, SIGUSR1);
      if (!WaitFor([&] { return signalsCaught.load() > caught; })) {
        missed.push_back(std::string("signal not caught ") + when);
      }
      if (!WaitFor(blocked)) missed.push_back(std::string("no read after the signal ") + when);
    };
    interrupt("before the first byte");
    EXPECT_EQ(::write(fds[1], "<a>", 3), 3);
    interrupt("inside the document");
    EXPECT_EQ(::write(fds[1], "</a>", 4), 4);
    ::close(fds[1]);
  });
  FdSource source(fds[0]);
  xmltree::ParseResult parsed = xmltree::ParseDocument(source);
  writer.join();
  ::close(fds[0]);
  ::sigaction(SIGUSR1, &previous, nullptr);

  EXPECT_EQ(missed, std::vector<std::string>{});
  ASSERT_FALSE(parsed.err) << parsed.err.message();
  EXPECT_EQ(xmltree::OutputDocument(parsed.document->root()).text,
            "<?xml version=\"1.0\"?><a></a>");
  EXPECT_EQ(signalsCaught.load(), 2);
}

}  // namespace
}  // namespace svgfill::testing
