// File URIs of host paths: every byte that is not unreserved is encoded,
// and decoding gives the path back byte for byte.
#include "portal/uri.h"

#include <gtest/gtest.h>

namespace {

// The inverse of the encoder for this test only: "%C3" gives the single byte 195. A percent sign
// without two characters after it is copied as it stands, and two that are no hexadecimal number
// make stoi throw.
std::string Decode(const std::string& uri) {
    std::string out;
    for (size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size()) {
            out += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += uri[i];
        }
    }
    return out;
}

TEST(FileUri, EncodesWhatAUriCannotHold) {
    struct Case {
        std::string path, uri;
    } cases[] = {
        {"/", "file:///"},
        {"/home/a/notes.txt", "file:///home/a/notes.txt"},
        {"/a b/c", "file:///a%20b/c"},
        {"/Grüße", "file:///Gr%C3%BC%C3%9Fe"},
        {"/100%", "file:///100%25"},
        {"/x#y?z", "file:///x%23y%3Fz"},
        {"/line\nfeed", "file:///line%0Afeed"},
        {"/keep-._~", "file:///keep-._~"},
        {"/a:b;c=d&e+f", "file:///a%3Ab%3Bc%3Dd%26e%2Bf"},
        {std::string("/\xff\x80", 3), "file:///%FF%80"},
    };
    for (const Case& c : cases) EXPECT_EQ(portal::FileUri(c.path), c.uri) << c.path;
}

TEST(FileUri, EveryByteComesBack) {
    std::string path = "/";
    // Starts at 1, since a path cannot hold a NUL.
    for (int b = 1; b < 256; ++b) path += static_cast<char>(b);
    std::string uri = portal::FileUri(path);
    for (char c : uri.substr(7)) EXPECT_TRUE(c > 32 && c < 127) << static_cast<int>(c);
    EXPECT_EQ(Decode(uri.substr(7)), path);
}

}  // namespace
