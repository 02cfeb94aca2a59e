#pragma once
// What the tests of btmagnet-cli as a program share: where it is, the fixtures, and texts
// written against a temporary tree.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline const std::string kCli = BTMAGNET_CLI;

inline std::string FixtureBytes(const std::string& relative)
{
    std::ifstream file(std::string(BTMAGNET_FIXTURES) + "/" + relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

inline std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// `text` with every "{root}" replaced by `root`, and every "{rootHex}" by its bytes in hex.
inline std::string WithRoot(std::string text, const std::string& root)
{
    for (size_t at; (at = text.find("{root}")) != std::string::npos;)
        text.replace(at, 6, root);
    // The root's bytes in lowercase hex, as the JSON's "pathBytes" writes them.
    std::string hex;
    for (const unsigned char c : root) {
        hex += "0123456789abcdef"[c >> 4];
        hex += "0123456789abcdef"[c & 0x0F];
    }
    for (size_t at; (at = text.find("{rootHex}")) != std::string::npos;)
        text.replace(at, 9, hex);
    return text;
}
