#include "sources/curi.h"

#include <gtest/gtest.h>

namespace {

struct UriCase {
    const char* address;
    const char* protocol;
    const char* host;
    int port;
    const char* resource;
    const char* query;
    const char* user;
    const char* password;
};

const UriCase kCases[] = {
    // address, protocol, host, port, resource, query, user, password
    {"http://radio.example.com:8000/listen.pls?sid=1&x=2", "http", "radio.example.com", 8000, "/listen.pls",
     "sid=1&x=2", "", ""},
    {"radio.example.com:8000", "http", "radio.example.com", 8000, "/", "", "", ""},
    {"radio.example.com", "http", "radio.example.com", 80, "/", "", "", ""},
    {"radio.example.com/a/b.pls", "http", "radio.example.com", 80, "/a/b.pls", "", "", ""},
    {"64.236.34.196:80/stream/1014", "http", "64.236.34.196", 80, "/stream/1014", "", "", ""},
    {"HTTP://radio.example.com/x.pls", "HTTP", "radio.example.com", 0, "/x.pls", "", "", ""},
    {"HTTP://radio.example.com:8010/x.pls", "HTTP", "radio.example.com", 8010, "/x.pls", "", "", ""},
    {"http://radio.example.com:/x", "http", "radio.example.com", 80, "/x", "", "", ""},
    {"http://radio.example.com:1/x", "http", "radio.example.com", 1, "/x", "", "", ""},
    {"http://radio.example.com:32767/x", "http", "radio.example.com", 32767, "/x", "", "", ""},
    {"http://radio.example.com:32768/x", "http", "radio.example.com", 32768, "/x", "", "", ""},
    {"http://radio.example.com:34125/stream", "http", "radio.example.com", 34125, "/stream", "", "", ""},
    {"radio.example.com: 65535 /x", "http", "radio.example.com", 65535, "/x", "", "", ""},
    {"https://radio.example.com:50443/s", "https", "radio.example.com", 50443, "/s", "", "", ""},
    {"https://secure.example.com/p", "https", "secure.example.com", 443, "/p", "", "", ""},
    {"ftp://files.example.com", "ftp", "files.example.com", 21, "/", "", "", ""},
    {"telnet://t.example.com", "telnet", "t.example.com", 23, "/", "", "", ""},
    {"finger://f.example.com", "finger", "f.example.com", 79, "/", "", "", ""},
    {"irc://chat.example.com/room", "irc", "chat.example.com", 6667, "/room", "", "", ""},
    {"gopher://g.example.com/", "gopher", "g.example.com", 0, "/", "", "", ""},
    {"http:\\\\radio.example.com\\dir\\list.pls", "http", "radio.example.com", 80, "/dir/list.pls", "", "", ""},
    {"http://joe:secret@radio.example.com:8000/x", "http", "radio.example.com", 8000, "/x", "", "joe", "secret"},
    {"http://joe@radio.example.com/x", "http", "radio.example.com", 80, "/x", "", "joe", ""},
    {"http://joe:@radio.example.com/x", "http", "radio.example.com", 80, "/x", "", "joe", ""},
    {"http://a.example.com/p?q?r", "http", "a.example.com", 80, "/p", "q?r", "", ""},
    {"http://a.example.com?q=1", "http", "a.example.com?q=1", 80, "/", "", "", ""},
    // a word, a colon and more text name a protocol
    {"mms:stream.example.com/live", "mms", "stream.example.com", 0, "/live", "", "", ""},
    // a host that also occurs inside the scheme keeps its own path
    {"http://t/stream", "http", "t", 80, "/stream", "", "", ""},
    {"http://p:8000/s?x", "http", "p", 8000, "/s", "x", "", ""},
};

class CUriTable : public ::testing::TestWithParam<UriCase> {};

void PrintTo(const UriCase& c, std::ostream* os)
{
    *os << c.address;
}

TEST_P(CUriTable, SplitsTheAddress)
{
    const UriCase& c = GetParam();
    CUri uri;
    ASSERT_TRUE(uri.setUri(QString::fromUtf8(c.address))) << uri.ErrorText().toStdString();
    EXPECT_TRUE(uri.Initialized());
    EXPECT_EQ(uri.Uri(), QString::fromUtf8(c.address));
    EXPECT_EQ(uri.Protocol(), QString::fromUtf8(c.protocol));
    EXPECT_EQ(uri.Host(), QString::fromUtf8(c.host));
    EXPECT_EQ(uri.Port(), c.port);
    EXPECT_EQ(uri.Resource(), QString::fromUtf8(c.resource));
    EXPECT_EQ(uri.QueryString(), QString::fromUtf8(c.query));
    EXPECT_EQ(uri.UserName(), QString::fromUtf8(c.user));
    EXPECT_EQ(uri.Password(), QString::fromUtf8(c.password));
    EXPECT_TRUE(uri.ErrorText().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Addresses, CUriTable, ::testing::ValuesIn(kCases));

TEST(CUri, FullResourceAddsTheQueryOnlyWhenThereIsOne)
{
    CUri uri;
    ASSERT_TRUE(uri.setUri(QStringLiteral("http://h.example.com:8000/path/file?a=b")));
    EXPECT_EQ(uri.FullResource(), QStringLiteral("/path/file?a=b"));
    ASSERT_TRUE(uri.setUri(QStringLiteral("http://h.example.com/path/file")));
    EXPECT_EQ(uri.FullResource(), QStringLiteral("/path/file"));
    ASSERT_TRUE(uri.setUri(QStringLiteral("http://h.example.com/path?")));
    EXPECT_EQ(uri.FullResource(), QStringLiteral("/path"));
}

TEST(CUri, StartsUninitialisedAndAnEmptyAssignmentChangesNothing)
{
    CUri uri;
    EXPECT_FALSE(uri.Initialized());
    EXPECT_TRUE(uri.setUri(QString()));
    EXPECT_FALSE(uri.Initialized());
    EXPECT_EQ(uri.Port(), 0);

    ASSERT_TRUE(uri.setUri(QStringLiteral("http://h.example.com:8000/a?b")));
    EXPECT_TRUE(uri.setUri(QString()));
    EXPECT_TRUE(uri.Initialized());
    EXPECT_EQ(uri.Uri(), QStringLiteral("http://h.example.com:8000/a?b"));
    EXPECT_EQ(uri.Host(), QStringLiteral("h.example.com"));
    EXPECT_EQ(uri.Port(), 8000);
    EXPECT_EQ(uri.QueryString(), QStringLiteral("b"));
}

TEST(CUri, RefusedAssignmentsReportAnErrorAndKeepThePreviousValues)
{
    const char* refused[] = {
        "http://h.example.com:65536/x", "http://h.example.com:99999999999999999999/x",
        "http://h.example.com:0/x",     "http://h.example.com:abc/x",
        "http://h.example.com:-1/x",    "h.example.com:80x",
        ":8000",
        "://h.example.com/x",           ":",
    };
    for (const char* address : refused) {
        CUri uri;
        ASSERT_TRUE(uri.setUri(QStringLiteral("http://before.example.com:8001/old?q")));
        EXPECT_FALSE(uri.setUri(QString::fromUtf8(address))) << address;
        EXPECT_FALSE(uri.ErrorText().isEmpty()) << address;
        EXPECT_EQ(uri.Uri(), QStringLiteral("http://before.example.com:8001/old?q")) << address;
        EXPECT_EQ(uri.Host(), QStringLiteral("before.example.com")) << address;
        EXPECT_EQ(uri.Port(), 8001) << address;
        EXPECT_EQ(uri.FullResource(), QStringLiteral("/old?q")) << address;

        // A good address afterwards clears the error.
        EXPECT_TRUE(uri.setUri(QStringLiteral("http://after.example.com/")));
        EXPECT_TRUE(uri.ErrorText().isEmpty());
    }
    CUri fresh;
    EXPECT_FALSE(fresh.setUri(QStringLiteral(":x")));
    EXPECT_FALSE(fresh.Initialized());
}

TEST(CUri, DefaultPortsCompareTheProtocolExactly)
{
    EXPECT_EQ(CUri::DefaultPort(QStringLiteral("http")), 80);
    EXPECT_EQ(CUri::DefaultPort(QStringLiteral("Http")), 0);
    EXPECT_EQ(CUri::DefaultPort(QStringLiteral("https")), 443);
    EXPECT_EQ(CUri::DefaultPort(QStringLiteral("irc")), 6667);
    EXPECT_EQ(CUri::DefaultPort(QString()), 0);
}

} // namespace
