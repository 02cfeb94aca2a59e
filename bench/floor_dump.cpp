// floor_dump PATH...: the least any converter does per file, as a whole process beside
// torrent_dump: open, read the whole file, find the bytes of the top-level "info" value by
// skipping over the bencoding (no tree, no copies), take their SHA-1 with OpenSSL and print the
// 40 hex digits (an empty line for a file without a readable info span). One reused buffer.
#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// The position just past the value at `pos`, or 0 when it is not well formed.
size_t Skip(std::string_view doc, size_t pos, int depth = 0)
{
    if (pos >= doc.size() || depth > 100)
        return 0;
    const char c = doc[pos];
    if (c == 'i') {
        const size_t e = doc.find('e', pos);
        return e == std::string_view::npos ? 0 : e + 1;
    }
    if (c >= '0' && c <= '9') {
        size_t length = 0;
        size_t at = pos;
        while (at < doc.size() && doc[at] >= '0' && doc[at] <= '9' && length < doc.size())
            length = length * 10 + static_cast<size_t>(doc[at++] - '0');
        if (at >= doc.size() || doc[at] != ':' || length > doc.size() - at - 1)
            return 0;
        return at + 1 + length;
    }
    if (c != 'l' && c != 'd')
        return 0;
    size_t at = pos + 1;
    while (at < doc.size() && doc[at] != 'e') {
        at = Skip(doc, at, depth + 1);
        if (at == 0)
            return 0;
    }
    return at < doc.size() ? at + 1 : 0;
}

// The bytes of the value under "info" in the top-level dictionary; empty when there is none.
std::string_view InfoSpan(std::string_view doc)
{
    if (doc.empty() || doc[0] != 'd')
        return {};
    size_t at = 1;
    while (at < doc.size() && doc[at] != 'e') {
        const size_t keyEnd = Skip(doc, at);
        if (keyEnd == 0 || doc[at] < '0' || doc[at] > '9')
            return {};
        const bool isInfo = doc.substr(at, keyEnd - at) == "4:info";
        const size_t valueEnd = Skip(doc, keyEnd);
        if (valueEnd == 0)
            return {};
        if (isInfo)
            return doc.substr(keyEnd, valueEnd - keyEnd);
        at = valueEnd;
    }
    return {};
}

bool ReadWhole(const char* path, std::vector<char>& buffer, size_t& size)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    size = ok ? static_cast<size_t>(st.st_size) : 0;
    if (ok && buffer.size() < size)
        buffer.resize(size);
    for (size_t done = 0; ok && done < size;) {
        const ssize_t n = ::read(fd, buffer.data() + done, size - done);
        if (n <= 0) {
            size = done;
            break;
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char> buffer;
    for (int i = 1; i < argc; ++i) {
        size_t size = 0;
        std::string_view info;
        if (ReadWhole(argv[i], buffer, size))
            info = InfoSpan({buffer.data(), size});
        if (info.empty()) {
            std::puts("");
            continue;
        }
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int digestLength = 0;
        EVP_Digest(info.data(), info.size(), digest, &digestLength, EVP_sha1(), nullptr);
        char hex[2 * EVP_MAX_MD_SIZE + 1];
        for (unsigned int b = 0; b < digestLength; ++b)
            std::snprintf(hex + 2 * b, 3, "%02x", digest[b]);
        std::puts(hex);
    }
    return 0;
}
