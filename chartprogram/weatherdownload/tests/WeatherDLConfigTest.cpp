// The transport configuration: both layouts read and written, defaults, ranges, and the retained document.
#include "chartprogram/weatherdownload/WeatherDLConfig.h"
#include "chartprogram/weatherdownload/WeatherTextFiles.h"
#include "chartprogram/weatherdownload/tests/WeatherDownloadTestSupport.h"
#include "chartprogram/xmlbinding/WeatherConfigurationDocument.h"
#include "platform/dcam/DcamDocuments.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace orveld {
namespace {

using namespace testsupport;

// The value goes in unescaped, so callers must write XML entities themselves, as in "p&amp;w". The
// fixed caption "c" is part of the strings the writer tests search for.
std::string field(const std::string& id, const std::string& value) { return "<field ID=\"" + id + "\" caption=\"c\" value=\"" + value + "\"/>"; }

// Content is inserted as it is, which lets groups nest to any depth by passing the result of
// another group call.
std::string group(const std::string& id, const std::string& content)
{
    return "<group ID=\"" + id + "\" caption=\"c\" filter=\"f\">" + content + "</group>";
}

// A layout-A document with every field at the given values.
std::string layoutA(const std::string& protocol = "1", const std::string& port = "3128")
{
    // Many values differ from a fresh record's, such as Host 2 against 1 and Timeout 45 against
    // 30, so a field that was not read shows up. The SMTP group comes twice, with ports 26 and 27,
    // to show which one counts.
    return "<?xml version=\"1.0\"?>\n<Saved_Configuration>" + field("ProtocolType", protocol) + field("Host", "2") + field("Timeout", "45") +
           field("AttachmentSize", "900") +
           group("HTTPGroup", field("HttpAutoSendReceive", "false") + field("EnableBreakRecovery", "true") + field("HTTPProxyType", "3") +
                                  group("HTTPProxy", field("HTTPProxyServer", "proxy") + field("HTTPProxyPort", port) + field("HTTPProxyAuthType", "1") +
                                                         group("HTTPProxyCredentials", field("HTTPProxyUser", "u") + field("HTTPProxyPassword", "p&amp;w")))) +
           group("MAIL", field("SmtpAutoSendReceive", "false") + field("POP3CheckReplyInterval", "9") +
                             group("SMTP", field("ReplyToAddress", "r") + field("SMTPServerName", "s") + field("SMTPServerPort", "26")) +
                             group("SMTP", field("SMTPServerPort", "27")) + group("POP3", field("POP3ServerPort", "111"))) +
           group("Folder", field("SendPath", "/send") + field("ReceivePath", "/recv") + field("FldRmAftDwnld", "false")) +
           group("File", field("FileRmAftDwnld", "false")) + "</Saved_Configuration>";
}

std::string layoutB()
{
    // Here the timeout is HttpTimeout inside HTTPGroup, and there is no Host. The attachment sizes
    // 32, 33, 35 and 36 are all different, so a value landing in the wrong member would be
    // noticed.
    return "<Saved_Configuration>" + field("ProtocolType", "5") +
           group("HTTPGroup", field("HttpHost", "http://127.0.0.1:8080/x") + field("HttpTimeout", "12") + field("HttpCheckReplyInterval", "7") +
                                  field("HTTPProxyType", "1")) +
           group("SMTPPOP3Group", field("SmtpMailAddress", "m@x") + field("SmtpTimeout", "31") + field("SmtpAttachmentSize", "32")) +
           group("MAPIGroup", field("MapiMailAddress", "n@x") + field("MapiAttachmentSize", "33") + field("MapiCheckReplyInterval", "34")) +
           group("FOLDERGroup", field("SendPath", "/s") + field("FolderAttachmentSize", "35")) + group("FILEGroup", field("FileAttachmentSize", "36")) +
           "</Saved_Configuration>";
}

TEST(WeatherDLConfig, FreshRecordHoldsTheDefaults)
{
    WeatherDLConfig c;
    // Both arrays list the members in the same order, so a new member needs its place in each. One
    // comparison covers all numbers, and a mismatch prints both lists.
    EXPECT_EQ((std::array{c.ProtocolType, c.Host, c.Timeout, c.AttachmentSize, c.HTTPProxyType, c.HTTPProxyPort, c.HTTPProxyAuthType,
                          c.POP3CheckReplyInterval, c.SMTPServerPort, c.POP3ServerPort, c.HttpCheckReplyInterval, c.SmtpTimeout,
                          c.SmtpAttachmentSize, c.MapiAttachmentSize, c.MapiCheckReplyInterval, c.FolderAttachmentSize, c.FileAttachmentSize}),
              (std::array{1, 1, 30, 1000, 0, 3128, 2, 5, 25, 110, 20, 30, 1000, 1000, 5, 1000, 1000}));
    EXPECT_TRUE(c.HttpAutoSendReceive && c.EnableBreakRecovery && c.SmtpAutoSendReceive && c.FldRmAftDwnld && c.FileRmAftDwnld);
    EXPECT_EQ(c.HttpHost, dcam::kDefaultHttpHost);
    EXPECT_FALSE(c.Loaded);
    EXPECT_EQ(c.Document, nullptr);
}

// Reads each document under versions on both sides of 405. The document written for the other
// layout must still load, with the fields that layout does not know left at their defaults.
TEST(WeatherDLConfig, LayoutFollowsTheEngineVersion)
{
    // 402 and 404 read layout A; 405, the first version past the border, and 499 and 500 read
    // layout B.
    for (int version : {402, 404, 405, 499, 500}) {
        // Comes before the reads, because the same text gives different members depending on the
        // version.
        EngineVersion v(version);
        WeatherDLConfig c;
        ASSERT_TRUE(c.ReadXml(layoutA())) << version;
        EXPECT_EQ(c.Host, version < 405 ? 2 : 1) << version;   // layout B carries no Host
        EXPECT_EQ(c.HTTPProxyPort, 3128) << version;
        EXPECT_EQ(c.HTTPProxyServer, "proxy");              // shared by both layouts
        EXPECT_EQ(c.HttpAutoSendReceive, false);
        EXPECT_EQ(c.SMTPServerPort, version < 405 ? 27 : 25) << version;   // the later SMTP group wins
        EXPECT_EQ(c.HTTPProxyPassword, "p&w");
        WeatherDLConfig b;
        ASSERT_TRUE(b.ReadXml(layoutB()));
        EXPECT_EQ(b.ProtocolType, 5);
        // Under layout A the HttpTimeout of 12 is not taken and the default 30 stays, while
        // ProtocolType is read under both layouts.
        EXPECT_EQ(b.Timeout, version < 405 ? 30 : 12) << version;
        EXPECT_EQ(b.FileAttachmentSize, version < 405 ? 1000 : 36) << version;
        EXPECT_EQ(b.HttpHost, version < 405 ? dcam::kDefaultHttpHost : "http://127.0.0.1:8080/x");
    }
}

// Each row tests two independent inputs, a protocol and a port. The lower bounds differ: protocol
// 0 falls back to 1, whereas port 0 is accepted and only -1 falls back to 3128. "$10" and "0x10"
// are both hexadecimal 16, a leading blank is allowed, and 99999999999, too large for 32 bits,
// gives the default.
TEST(WeatherDLConfig, NumbersAreTakenOnlyInTheirRange)
{
    EngineVersion v(402);
    struct Case {
        const char* protocol;
        const char* port;
        int protocolType;
        int proxyPort;
    } cases[] = {
        {"0", "0", 1, 0}, {"-3", "abc", 1, 3128}, {"5", "$10", 5, 16}, {"7", "0x10", 7, 16}, {" 7", "99999999999", 7, 3128}, {"", "-1", 1, 3128},
    };
    for (const Case& c : cases) {
        WeatherDLConfig cfg;
        // The read itself must succeed in every row: a number out of range costs only its own
        // field, not the document.
        ASSERT_TRUE(cfg.ReadXml(layoutA(c.protocol, c.port)));
        EXPECT_EQ(cfg.ProtocolType, c.protocolType) << c.protocol;
        EXPECT_EQ(cfg.HTTPProxyPort, c.proxyPort) << c.port;
    }
}

TEST(WeatherDLConfig, FlagsNestingAndFirstFieldRules)
{
    EngineVersion v(402);
    // The last three members are the expected results, and true, 3128, true are the defaults. A
    // row that expects just these shows that its field was ignored. "True" is the opposite case:
    // it is not the exact word "true" and gives false, not the default.
    struct Case {
        const char* name;
        std::string text;
        bool httpAuto;
        int proxyPort;
        bool fileRemove;
    } cases[] = {
        {"capital True is false",
         "<Saved_Configuration>" + field("ProtocolType", "1") + group("HTTPGroup", field("HttpAutoSendReceive", "True")) + "</Saved_Configuration>",
         false, 3128, true},
        {"field without value keeps the default",
         "<Saved_Configuration>" + field("ProtocolType", "1") + group("HTTPGroup", "<field ID=\"HttpAutoSendReceive\" caption=\"c\"/>") +
             "</Saved_Configuration>",
         true, 3128, true},
        {"proxy only as first nested group",
         "<Saved_Configuration>" + field("ProtocolType", "1") +
             group("HTTPGroup", field("HTTPProxyType", "3") + group("Other", field("x", "1")) + group("HTTPProxy", field("HTTPProxyPort", "1"))) +
             "</Saved_Configuration>",
         true, 3128, true},
        {"File group's first field only",
         "<Saved_Configuration>" + field("ProtocolType", "1") + group("File", field("Other", "x") + field("FileRmAftDwnld", "false")) +
             "</Saved_Configuration>",
         true, 3128, true},
        {"FileRmAftDwnld false",
         "<Saved_Configuration>" + field("ProtocolType", "1") + group("File", field("FileRmAftDwnld", "false")) + "</Saved_Configuration>", true,
         3128, false},
    };
    // The last two rows belong together: the same FileRmAftDwnld field is ignored as second field
    // of its group and taken as first.
    for (const Case& c : cases) {
        WeatherDLConfig cfg;
        ASSERT_TRUE(cfg.ReadXml(c.text)) << c.name;
        EXPECT_EQ(cfg.HttpAutoSendReceive, c.httpAuto) << c.name;
        EXPECT_EQ(cfg.HTTPProxyPort, c.proxyPort) << c.name;
        EXPECT_EQ(cfg.FileRmAftDwnld, c.fileRemove) << c.name;
    }
}

TEST(WeatherDLConfig, FailedReadsLeaveWhatThePartSays)
{
    WeatherDLConfig cfg;
    // Protocol 5 differs from the default 1, so the checks below can tell a kept value from a
    // reset one.
    ASSERT_TRUE(cfg.ReadXml(layoutA("5")));
    // The bare address is kept to show that the failed read leaves the very same document object
    // in place, not an equal copy.
    const Weather_Cfg_Main* held = cfg.Document.get();
    EXPECT_FALSE(cfg.ReadXml(""));   // nothing changes
    EXPECT_TRUE(cfg.Loaded);
    EXPECT_EQ(cfg.ProtocolType, 5);
    EXPECT_EQ(cfg.Document.get(), held);
    // This text also says protocol 5, so the 1 found afterwards is the restored default and not a
    // value read from it. Unlike the empty text, it clears the record before failing.
    EXPECT_FALSE(cfg.ReadXml("<Saved_Configuration>" + field("ProtocolType", "5") + "</Saved_Configuration>"));   // no group
    EXPECT_FALSE(cfg.Loaded);
    EXPECT_EQ(cfg.ProtocolType, 1);
    EXPECT_EQ(cfg.Document, nullptr);
    TempFolder dir;
    EXPECT_FALSE(cfg.LoadFile(dir / "missing.xml"));
    // Two bytes over the limit, so LoadUnicodeTextFile refuses the file by its size alone.
    writeBytes(dir / "big.xml", std::string(kMaxWeatherTextFile + 2, ' '));
    EXPECT_FALSE(cfg.LoadFile(dir / "big.xml"));
}

// Sets members back to default values that differ from the document's. A writer that skipped
// defaults would leave the old 45 or 900 standing, so every known value has to be written, the
// plain ones as well.
TEST(WeatherDLConfig, LayoutAWriterSetsEveryKnownValue)
{
    EngineVersion v(402);
    WeatherDLConfig cfg;
    ASSERT_TRUE(cfg.ReadXml(layoutA()));
    WeatherDLConfig defaults;
    cfg.ProtocolType = defaults.ProtocolType;
    cfg.Host = 1;
    cfg.Timeout = 30;
    cfg.AttachmentSize = 1000;
    cfg.HTTPProxyPort = 3128;
    cfg.HTTPProxyAuthType = 2;
    cfg.SMTPServerPort = 25;
    cfg.POP3ServerPort = 110;
    cfg.HttpAutoSendReceive = true;
    // An emptied text must replace the old "u" with value="" and not leave the field alone.
    cfg.HTTPProxyUser.clear();
    std::string text;
    ASSERT_TRUE(cfg.ToXml(text));
    // Each string runs from the ID to the closing "/>", so the order of the attributes and the
    // untouched caption are checked along with the value.
    for (const char* expected : {"ID=\"ProtocolType\" caption=\"c\" value=\"1\"/>", "ID=\"Host\" caption=\"c\" value=\"1\"/>",
                                 "ID=\"Timeout\" caption=\"c\" value=\"30\"/>", "ID=\"AttachmentSize\" caption=\"c\" value=\"1000\"/>",
                                 "ID=\"HTTPProxyPort\" caption=\"c\" value=\"3128\"/>", "ID=\"HTTPProxyAuthType\" caption=\"c\" value=\"2\"/>",
                                 "ID=\"SMTPServerPort\" caption=\"c\" value=\"25\"/>", "ID=\"POP3ServerPort\" caption=\"c\" value=\"110\"/>",
                                 "ID=\"HttpAutoSendReceive\" caption=\"c\" value=\"true\"/>", "ID=\"HTTPProxyUser\" caption=\"c\" value=\"\"/>",
                                 "ID=\"HTTPProxyPassword\" caption=\"c\" value=\"p&amp;w\"/>"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // rfind with position 0 can match only at the very start, which makes it a test for the
    // prefix.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"no\"?>\r\n\n<Saved_Configuration>\r\n", 0), 0u) << text;
    // 24 is the closing tag's 22 characters plus the line break's two.
    EXPECT_EQ(text.substr(text.size() - 24), "</Saved_Configuration>\r\n");
    // Reading the written text gives the same settings back (the password with its ampersand).
    WeatherDLConfig back;
    ASSERT_TRUE(back.ReadXml(text));
    EXPECT_EQ(back.HTTPProxyPassword, "p&w");
    // The search above would be content with either SMTP group. As the later group wins on
    // reading, 25 here shows that the second one was written too; otherwise its 27 would come
    // back.
    EXPECT_EQ(back.SMTPServerPort, 25);
}

TEST(WeatherDLConfig, LayoutBWriterHasNoDeclarationAndKeepsUnknownFields)
{
    EngineVersion v(500);
    WeatherDLConfig cfg;
    // The document carries pieces the writer must leave alone: a field whose name differs only in
    // case, a field holding an item in place of a value, and a FileAttachmentSize that is not the
    // first field of its group.
    const std::string text0 = "<?xml version=\"1.0\"?><Saved_Configuration>" + field("ProtocolType", "1") + field("protocoltype", "9") +
                              "<field ID=\"Items\" caption=\"c\"><item ID=\"i\" caption=\"c\" value=\"v\"/></field>" +
                              group("HTTPGroup", field("HttpTimeout", "5") + "<field ID=\"HTTPProxyType\" caption=\"c\"/>") +
                              group("FILEGroup", field("Other", "x") + field("FileAttachmentSize", "7")) + "</Saved_Configuration>";
    ASSERT_TRUE(cfg.ReadXml(text0));
    // The writer puts -1 out as it stands, and in this layout it lands in HttpTimeout.
    cfg.Timeout = -1;
    // This 99 must not appear in the output, because the field is not in the place that counts;
    // the document keeps its 7.
    cfg.FileAttachmentSize = 99;
    std::string text;
    ASSERT_TRUE(cfg.ToXml(text));
    // The text that was read had a declaration, so its absence here is the layout's doing and not
    // carried over from the input.
    EXPECT_EQ(text.rfind("<Saved_Configuration>\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("ID=\"protocoltype\" caption=\"c\" value=\"9\"/>"), std::string::npos);
    EXPECT_NE(text.find("ID=\"HttpTimeout\" caption=\"c\" value=\"-1\"/>"), std::string::npos);
    EXPECT_NE(text.find("ID=\"HTTPProxyType\" caption=\"c\" value=\"0\"/>"), std::string::npos);   // gains a value
    EXPECT_NE(text.find("ID=\"FileAttachmentSize\" caption=\"c\" value=\"7\"/>"), std::string::npos);   // not the first field
    EXPECT_NE(text.find("<field ID=\"Items\" caption=\"c\">\r\n<item ID=\"i\" caption=\"c\" value=\"v\"/>\r\n</field>\r\n"), std::string::npos) << text;
}

// Found 2026-12: a document without the proxy's place (the demonstration folder's) kept only "manual" of a
// proxy typed on the connection page; server, port and login were dropped without a word and the download
// went to "The proxy server :3128". A set proxy now gets its place; a document without one stays as it is.
TEST(WeatherDLConfig, ASetProxyIsWrittenEvenWhereTheDocumentHadNoPlaceForIt)
{
    const std::string head = "<Saved_Configuration>" + field("ProtocolType", "1");
    const std::string tail = "</Saved_Configuration>";
    // The document's own proxy type is 1; the cases change it to 3 through the record, while the
    // closing check leaves it alone.
    const std::string httpFields = field("HttpHost", "http://127.0.0.1:1") + field("HTTPProxyType", "1");
    // Each document stops at a different depth: no proxy group at all, a group with only a port,
    // and a group lacking just the credentials. The writer has to add whatever is missing from
    // there on. The first document runs under both layouts.
    const struct {
        const char* what;
        std::string document;
        int version;
    } cases[] = {
        {"no proxy group", head + group("HTTPGroup", httpFields) + tail, 500},
        {"no proxy group, older layout", head + group("HTTPGroup", httpFields) + tail, 402},
        {"a proxy group without server and login", head + group("HTTPGroup", httpFields + group("HTTPProxy", field("HTTPProxyPort", "8080"))) + tail,
         500},
        {"a proxy group without credentials",
         head + group("HTTPGroup", httpFields + group("HTTPProxy", field("HTTPProxyServer", "") + field("HTTPProxyPort", "1") +
                                                                      field("HTTPProxyAuthType", "2"))) +
             tail,
         500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EngineVersion v(c.version);
        // Authentication type 1 goes with a login and 2 without. User and password are set in both
        // rounds, so the empty user expected without login shows that type 2 keeps the name from
        // coming back.
        for (const bool login : {false, true}) {
            WeatherDLConfig cfg;
            ASSERT_TRUE(cfg.ReadXml(c.document));
            cfg.HTTPProxyType = 3;
            cfg.HTTPProxyServer = "proxy.ship";
            cfg.HTTPProxyPort = 18772;
            cfg.HTTPProxyAuthType = login ? 1 : 2;
            cfg.HTTPProxyUser = "mate";
            cfg.HTTPProxyPassword = "s3cret";
            std::string text;
            ASSERT_TRUE(cfg.ToXml(text));
            WeatherDLConfig back;
            ASSERT_TRUE(back.ReadXml(text)) << text;
            EXPECT_EQ(back.HTTPProxyType, 3);
            EXPECT_EQ(back.HTTPProxyServer, "proxy.ship") << text;
            EXPECT_EQ(back.HTTPProxyPort, 18772);
            EXPECT_EQ(back.HTTPProxyAuthType, login ? 1 : 2);
            EXPECT_EQ(back.HTTPProxyUser, login ? "mate" : "");
            // The data-centre control reads the same document (the layout of the engines it serves).
            if (c.version < 405) continue;
            // A second reader, separate from WeatherDLConfig, must find the same server and port.
            // Reading back with the writer's own class alone would miss a proxy put in a place
            // only that class looks at.
            const auto settings = dcam::ParseConfigurationDocument(text);
            ASSERT_TRUE(settings.has_value()) << text;
            EXPECT_EQ(settings->proxyServer, "proxy.ship");
            EXPECT_EQ(settings->proxyPort, 18772);
        }
    }
    // Without a set proxy nothing is added.
    EngineVersion v(500);
    // Uses the document without a proxy group once more, this time with its settings untouched,
    // and expects no server field in the output.
    WeatherDLConfig direct;
    ASSERT_TRUE(direct.ReadXml(cases[0].document));
    std::string text;
    ASSERT_TRUE(direct.ToXml(text));
    EXPECT_EQ(text.find("HTTPProxyServer"), std::string::npos) << text;
}

TEST(WeatherDLConfig, SaveWritesAnOwnerOnlyUtf16File)
{
    EngineVersion v(402);
    TempFolder dir;
    // Saved without the private flag, the file starts with mode 0644, so the 0600 found later
    // comes from SaveToFile.
    ASSERT_TRUE(SaveUnicodeTextFile(dir / "configuration.xml", layoutA()));
    WeatherDLConfig cfg;
    // The record holds no document yet and the file does not exist, so there is nothing to write
    // the values into.
    EXPECT_FALSE(cfg.SaveToFile(dir / "missing.xml"));   // no document, nothing to read
    ASSERT_TRUE(cfg.SaveToFile(dir / "configuration.xml"));   // reads the document first, members unchanged
    EXPECT_FALSE(cfg.Loaded);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "configuration.xml").c_str(), &st), 0);
    // The mask removes the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    WeatherDLConfig back;
    ASSERT_TRUE(back.LoadFile(dir / "configuration.xml"));
    EXPECT_EQ(back.HTTPProxyPort, 3128);   // the defaults were written
    // layoutA names the server "proxy", so the empty text proves that the record's values replaced
    // the document's. The port alone would not show it, being 3128 in both.
    EXPECT_EQ(back.HTTPProxyServer, "");
}

}  // namespace
}  // namespace orveld
