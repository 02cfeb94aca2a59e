// Reading a stream whole (standard input, a pipe): every byte up to its end, at most the size
// bound of a file and one byte more, from a descriptor left non-blocking too.
#include "bencode/file_bytes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <string_view>
#include <thread>

#include "tests/bencode/dictionary_only.h"

namespace {

// A pipe whose writer puts `bytes` in on a thread of its own, then closes its end.
class FedPipe {
public:
    explicit FedPipe(std::string bytes, int readFlags = 0, size_t* written = nullptr)
    {
        // A reader that stops early gives the writer EPIPE, not a signal that ends the test.
        std::signal(SIGPIPE, SIG_IGN);
        int ends[2];
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        readFd_ = ends[0];
        if (readFlags != 0)
            ::fcntl(readFd_, F_SETFL, ::fcntl(readFd_, F_GETFL) | readFlags);
        writer_ = std::thread([fd = ends[1], bytes = std::move(bytes), written] {
            size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t n = ::write(fd, bytes.data() + done, std::min<size_t>(bytes.size() - done, 4096));
                if (n <= 0)
                    break;  // the reader closed its end
                done += static_cast<size_t>(n);
            }
            if (written != nullptr)
                *written = done;
            ::close(fd);
        });
    }
    ~FedPipe()
    {
        ::close(readFd_);  // a writer still blocked gets EPIPE
        writer_.join();
    }
    FedPipe(const FedPipe&) = delete;
    FedPipe& operator=(const FedPipe&) = delete;
    int Fd() const { return readFd_; }

private:
    int readFd_ = -1;
    std::thread writer_;
};

TEST(StreamBytes, ReadsToTheEndHoweverTheBytesArrive)
{
    struct Case {
        const char* name;
        std::string bytes;
        int flags;
    };
    std::string large(3 * 1024 * 1024 + 17, 'x');  // past the first block and several doublings
    large[12345] = '\0';
    const Case cases[] = {
        {"small", "d1:ai1ee", 0},
        {"large, with a zero byte", large, 0},
        {"non-blocking descriptor", large, O_NONBLOCK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FedPipe pipe(c.bytes, c.flags);
        FileBytes bytes;
        DecodeStatus status;
        ASSERT_TRUE(bytes.ReadStream(pipe.Fd(), status));
        EXPECT_EQ(status.error, DecodeError::None);
        EXPECT_TRUE(std::string_view(bytes.data(), bytes.size()) == c.bytes);
    }
}

// What the caller's check refuses in the first bytes of a file, it refuses in a stream, before
// the rest is read.
TEST(StreamBytes, TheFirstBytesAreLookedAtFirst)
{
    struct Case {
        const char* name;
        std::string bytes;
        DecodeError error;
    };
    const std::string many(8 * 1024 * 1024, 'e');
    const Case cases[] = {
        {"empty", "", DecodeError::EmptyFile},
        {"a web page", "\n <!DOCTYPE html>" + many, DecodeError::Refused},
        {"a list where a dictionary must be", "l" + many, DecodeError::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t written = 0;
        {
            const FedPipe pipe(c.bytes, 0, &written);
            FileBytes bytes;
            DecodeStatus status;
            EXPECT_FALSE(bytes.ReadStream(pipe.Fd(), status, DictionaryOnly));
            EXPECT_EQ(status.error, c.error);
        }
        EXPECT_LT(written, 1024u * 1024u);  // the rest stayed in the writer's hands
    }
}

TEST(StreamBytes, AStreamOfTheBoundReadsAndOneByteMoreIsTooLarge)
{
    const auto bound = static_cast<size_t>(kMaxFileSize);
    {
        const FedPipe pipe(std::string(bound, 'b'));
        FileBytes bytes;
        DecodeStatus status;
        ASSERT_TRUE(bytes.ReadStream(pipe.Fd(), status));
        EXPECT_EQ(bytes.size(), bound);
    }
    {
        const FedPipe pipe(std::string(bound + 1, 'b'));
        FileBytes bytes;
        DecodeStatus status;
        EXPECT_FALSE(bytes.ReadStream(pipe.Fd(), status));
        EXPECT_EQ(status.error, DecodeError::TooLarge);
        EXPECT_EQ(bytes.size(), 0u);
    }
}

TEST(StreamBytes, AReadErrorSaysItsErrno)
{
    const int folder = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    FileBytes bytes;
    DecodeStatus status;
    EXPECT_FALSE(bytes.ReadStream(folder, status));
    EXPECT_EQ(status.error, DecodeError::ReadError);
    EXPECT_EQ(status.systemError, EISDIR);
    ::close(folder);
}

// A source that never ends (an archive member that expands without bound, a zip bomb): it is
// asked for one byte past the bound, and no more.
TEST(SourceBytes, AnEndlessSourceIsAskedForTheBoundAndOneByteMore)
{
    struct Endless {
        size_t given = 0;
        static ssize_t Read(void* context, char* buffer, size_t size)
        {
            std::fill_n(buffer, size, 'd');
            static_cast<Endless*>(context)->given += size;
            return static_cast<ssize_t>(size);
        }
    } endless;
    FileBytes bytes;
    DecodeStatus status;
    EXPECT_FALSE(bytes.ReadSource({Endless::Read, &endless}, status));
    EXPECT_EQ(status.error, DecodeError::TooLarge);
    EXPECT_EQ(endless.given, static_cast<size_t>(kMaxFileSize) + 1);
}

TEST(SourceBytes, AFailedReadSaysItsErrnoAndAnInterruptedOneIsTriedAgain)
{
    struct Failing {
        int calls = 0;
        static ssize_t Read(void* context, char* buffer, size_t /*size*/)
        {
            auto* self = static_cast<Failing*>(context);
            errno = ++self->calls == 1 ? EINTR : EIO;
            if (self->calls == 2) {
                buffer[0] = 'd';
                return 1;
            }
            return -1;
        }
    } failing;
    FileBytes bytes;
    DecodeStatus status;
    EXPECT_FALSE(bytes.ReadSource({Failing::Read, &failing}, status));
    EXPECT_EQ(status.error, DecodeError::ReadError);
    EXPECT_EQ(status.systemError, EIO);
    EXPECT_EQ(failing.calls, 3);
}

}  // namespace
