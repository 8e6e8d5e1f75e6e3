// The FTP subset on loopback: our server with our client, raw command lines, a stranger, a third
// client, names that try to leave the folder, an oversize upload, a data connection from another
// address, the client's time-out, and our client against pyftpdlib.
#include "testing/WaitUntil.h"
#include "platform/net/FtpClient.h"
#include "platform/net/FtpProtocol.h"
#include "platform/net/FtpServer.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace orveld::net {
namespace {

namespace fs = std::filesystem;

using testing::waitUntil;

// Binary mode on both helpers, so that no line-end translation changes the bytes being compared.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// A raw control connection that reads reply lines.
struct RawClient {
    // input keeps what has arrived beyond the line last returned, so replies that come together
    // are handed out one at a time.
    QTcpSocket socket;
    std::string input;
    bool wasConnected = false;
    bool connect(std::uint16_t port, const QHostAddress& from = QHostAddress()) {
        // Binding to a chosen loopback address makes the server see the client as another peer.
        if (!from.isNull()) socket.bind(from);
        // Remembered in a flag because a refused client may be connected and closed again before
        // the wait looks at the socket's state.
        QObject::connect(&socket, &QTcpSocket::connected, [this] { wasConnected = true; });
        socket.connectToHost(QHostAddress::LocalHost, port);
        return waitUntil([&] { return wasConnected; });
    }
    // Returns the next reply without its CR LF, or an empty string when the time runs out or the
    // connection closes first.
    std::string line(int ms = testing::kWaitMs) {
        std::string out;
        waitUntil(
            [&] {
                input += socket.readAll().toStdString();
                const auto end = input.find("\r\n");
                // Reached only after the buffered bytes were read and searched, so a last reply
                // sent just before the close is still returned.
                if (end == std::string::npos) return socket.state() == QAbstractSocket::UnconnectedState;
                out = input.substr(0, end);
                input.erase(0, end + 2);
                return true;
            },
            ms);
        return out;
    }
    // Sends one command and takes one line as its answer, so a reply left unread earlier would be
    // taken for this one. Tests read the banner first for that reason.
    std::string ask(const std::string& command) {
        socket.write((command + "\r\n").c_str());
        return line();
    }
    bool closedByPeer() {
        return waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
    }
};

// A server on loopback with a folder of its own. Tests change options before start(), because the
// server takes a copy of them. dir is declared before server and so destroyed after it, when no
// session can still hold a file in the folder.
struct ServerFixture : ::testing::Test {
    QTemporaryDir dir;
    // Port 0 lets the system choose a free port, so tests do not collide; they ask server->port()
    // for it.
    FtpServerOptions options{QHostAddress::LocalHost, 0, "Tr%62Xm", "pW4#tz&"};
    std::unique_ptr<FtpServer> server;
    std::vector<std::string> stored;
    void start() {
        server = std::make_unique<FtpServer>(options);
        server->buildFilePath = [this](int, const std::string& name) { return (fs::path(dir.path().toStdString()) / name).string(); };
        server->onStorSessionClosed = [this](int, const std::string& path, bool ok) {
            // Only completed uploads are kept, so an empty list means that nothing was stored.
            if (ok) stored.push_back(path);
        };
        ASSERT_TRUE(server->Start()) << server->lastError();
    }
};

// Checks the parsers line by line without a socket. The refused verbs are too short, too long,
// hold a digit or are empty; "stor a b.zip" shows that the verb is raised to upper case and that
// only the first blank splits.
TEST(FtpProtocol, CommandLinesReplyLinesAndPassiveAddresses) {
    struct Case {
        const char* line;
        bool ok;
        const char* verb;
        const char* argument;
    };
    for (const Case& c : {Case{"USER Tr%62Xm", true, "USER", "Tr%62Xm"}, Case{"stor a b.zip", true, "STOR", "a b.zip"},
                          Case{"NOOP", true, "NOOP", ""}, Case{"AB", false, "", ""}, Case{"ABCDE x", false, "", ""},
                          Case{"US3R x", false, "", ""}, Case{"", false, "", ""}}) {
        const auto r = ParseFtpCommandLine(c.line);
        ASSERT_EQ(r.has_value(), c.ok) << c.line;
        if (r) {
            EXPECT_EQ(r->verb, c.verb);
            EXPECT_EQ(r->argument, c.argument);
        }
    }
    // 605 bytes against a limit of 512.
    EXPECT_FALSE(ParseFtpCommandLine("STOR " + std::string(600, 'a')));

    const auto a = ParseFtpReplyLine("220-Welcome");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->code, 220);
    EXPECT_FALSE(a->last);
    EXPECT_TRUE(ParseFtpReplyLine("226 Transfer complete.")->last);
    // A code alone, without separator or text, is still a reply.
    EXPECT_TRUE(ParseFtpReplyLine("331"));
    EXPECT_FALSE(ParseFtpReplyLine("22"));
    // Three digits, but 99 lies below the lowest code of 100.
    EXPECT_FALSE(ParseFtpReplyLine("099 x"));
    EXPECT_FALSE(ParseFtpReplyLine("2x0 x"));
    EXPECT_FALSE(ParseFtpReplyLine("220x"));

    const auto p = ParsePassiveReply("Entering Passive Mode (127,0,0,1,195,80).");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->ipv4, 0x7F000001u);
    EXPECT_EQ(p->port, 195 * 256 + 80);
    // 300 does not fit in a byte. In the next line there are only five numbers, so the fifth is
    // followed by ")" where a comma is wanted.
    EXPECT_FALSE(ParsePassiveReply("(127,0,0,1,300,80)"));
    EXPECT_FALSE(ParsePassiveReply("(127,0,0,1,80)"));
    EXPECT_FALSE(ParsePassiveReply("no address"));
    // The way back: 50000 is 195 * 256 + 80, so the port is written as 195,80.
    EXPECT_EQ(PassiveReplyText(0x7F000001u, 50000), "227 Entering Passive Mode (127,0,0,1,195,80).");
}

TEST(FtpProtocol, UploadNamesAreBaseNamesOnly) {
    for (const char* good : {"TransferData.zip", "a b.txt", "x", "name.with.dots"}) EXPECT_TRUE(IsSafeUploadName(good)) << good;
    // "x..y" leads nowhere but is refused too, since the rule looks for ".." anywhere in the name.
    // The last two hold a tab and the byte 127.
    for (const char* bad : {"", ".", "..", "../x", "..\\x", "a/b", "a\\b", "C:x", "x..y", "a\tb", "a\x7f"})
        EXPECT_FALSE(IsSafeUploadName(bad)) << bad;
    EXPECT_FALSE(IsSafeUploadName(std::string(kFtpMaxFileName + 1, 'a')));
    // The length is given because a plain C string would end at the zero byte and leave just "a",
    // which is allowed.
    EXPECT_FALSE(IsSafeUploadName(std::string("a\0b", 3)));
}

// Walks one connection through the login states. The right password gets 530 as long as no user
// name was accepted, and a wrong one makes the client start again with USER.
TEST_F(ServerFixture, WrongUserIsRefusedBeforeThePasswordAndOtherCommandsAreRefused) {
    start();
    RawClient c;
    ASSERT_TRUE(c.connect(server->port()));
    EXPECT_EQ(c.line(), "220 ICS Orveld FTP Server ready.");
    EXPECT_EQ(c.ask("STOR x").substr(0, 3), "530");
    EXPECT_EQ(c.ask("USER someone").substr(0, 3), "530");
    EXPECT_EQ(c.ask("PASS pW4#tz&").substr(0, 3), "530");
    EXPECT_EQ(c.ask("USER tr%62xm").substr(0, 3), "530");   // case counts
    EXPECT_EQ(c.ask("USER Tr%62Xm").substr(0, 3), "331");
    EXPECT_EQ(c.ask("PASS wrong").substr(0, 3), "530");
    EXPECT_EQ(c.ask("USER Tr%62Xm").substr(0, 3), "331");
    EXPECT_EQ(c.ask("PASS pW4#tz&").substr(0, 3), "230");
    // Sent after the login, as before it these verbs would get 530 and not 502.
    for (const char* refused : {"CWD /", "MKD x", "RETR x", "RMD x", "LIST", "PORT 127,0,0,1,4,1", "EPSV", "DELE x"})
        EXPECT_EQ(c.ask(refused).substr(0, 3), "502") << refused;
    EXPECT_EQ(c.ask("TYPE A").substr(0, 3), "504");
    EXPECT_EQ(c.ask("TYPE I").substr(0, 3), "200");
    EXPECT_EQ(c.ask("NOOP").substr(0, 3), "200");
    // The name is fine and the user logged in, so the 425 comes from the missing PASV.
    EXPECT_EQ(c.ask("STOR x").substr(0, 3), "425");
    EXPECT_EQ(c.ask("QUIT").substr(0, 3), "221");
    EXPECT_TRUE(c.closedByPeer());
    // Four lines are counted: two wrong names, the password without an accepted name, and the
    // wrong password. The STOR before the login is not a refused login.
    EXPECT_GE(server->counters().refusedLogins, 3u);
}

// Fills both places of the default maxClients, then tries a third client and a stranger.
TEST_F(ServerFixture, AtMostTwoClientsAndStrangersAreClosedAndCounted) {
    start();
    RawClient a, b, c;
    ASSERT_TRUE(a.connect(server->port()));
    EXPECT_EQ(a.line().substr(0, 3), "220");
    ASSERT_TRUE(b.connect(server->port()));
    EXPECT_EQ(b.line().substr(0, 3), "220");
    ASSERT_TRUE(c.connect(server->port()));
    EXPECT_EQ(c.line().substr(0, 3), "421");
    EXPECT_TRUE(c.closedByPeer());
    EXPECT_EQ(server->counters().refusedClients, 1u);
    EXPECT_EQ(server->clientCount(), 2);

    // Set while the server is running, since accept() asks it at each new connection. It is asked
    // before the client limit is checked, so the stranger counts as a refused peer although both
    // places are still taken.
    server->acceptPeer = [](const QHostAddress& peer) { return peer == QHostAddress("127.0.0.1"); };
    RawClient stranger;
    ASSERT_TRUE(stranger.connect(server->port(), QHostAddress("127.0.0.2")));
    // A stranger gets no reply line, only the close, so there is nothing to read first.
    EXPECT_TRUE(stranger.closedByPeer());
    EXPECT_EQ(server->counters().refusedPeers, 1u);
}

TEST_F(ServerFixture, OverlongCommandLineClosesTheConnection) {
    start();
    RawClient c;
    ASSERT_TRUE(c.connect(server->port()));
    c.line();
    // No line end is sent, so this never becomes a command; the 500 comes from the check on
    // unfinished input in readControl.
    c.socket.write(std::string(2000, 'A').c_str());
    EXPECT_EQ(c.line().substr(0, 3), "500");
    EXPECT_TRUE(c.closedByPeer());
}

// Logs a raw client in and opens a passive data connection (from `from` when given).
std::unique_ptr<QTcpSocket> loginAndPassive(RawClient& c, std::uint16_t port, const QHostAddress& from = QHostAddress()) {
    if (!c.connect(port)) return nullptr;
    // The three replies are thrown away. If the login fails, PASV is answered with 530, which
    // holds no address, and the caller gets a null pointer.
    c.line();
    c.ask("USER Tr%62Xm");
    c.ask("PASS pW4#tz&");
    const std::string pasv = c.ask("PASV");
    const auto a = ParsePassiveReply(pasv);
    if (!a) return nullptr;
    auto data = std::make_unique<QTcpSocket>();
    if (!from.isNull()) data->bind(from);
    data->connectToHost(QHostAddress::LocalHost, a->port);
    // Waits until the attempt is settled, whether connected or failed. The server may not have
    // accepted the socket yet; a STOR sent now simply waits for it.
    waitUntil([&] {
        const auto st = data->state();
        return st != QAbstractSocket::HostLookupState && st != QAbstractSocket::ConnectingState;
    });
    return data;
}

// The data connection is open, so a name that got through would really start an upload and create
// a file.
TEST_F(ServerFixture, TraversalNamesAreRefusedAndNothingIsWritten) {
    start();
    RawClient c;
    auto data = loginAndPassive(c, server->port());
    ASSERT_TRUE(data);
    for (const char* name : {"../evil.zip", "..\\evil.zip", "sub/evil.zip", "..", "a\x01z"})
        EXPECT_EQ(c.ask(std::string("STOR ") + name).substr(0, 3), "553") << name;
    EXPECT_EQ(server->counters().refusedNames, 5u);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    // "../evil.zip" would land in the parent of the upload folder, so that is looked at as well.
    EXPECT_FALSE(fs::exists(fs::path(dir.path().toStdString()).parent_path() / "evil.zip"));
}

TEST_F(ServerFixture, DataConnectionFromAnotherAddressIsRefused) {
    start();
    RawClient c;
    // The control connection comes from the usual loopback address and only the data connection
    // from the second one. The system completes the connection before the server sees who it is,
    // so data is valid and the refusal shows as a close.
    auto data = loginAndPassive(c, server->port(), QHostAddress("127.0.0.2"));
    ASSERT_TRUE(data);
    EXPECT_TRUE(waitUntil([&] { return data->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(server->counters().refusedData, 1u);
}

// 5000 bytes against a limit of 1000.
TEST_F(ServerFixture, OversizeUploadIsDroppedAndLeavesNoFile) {
    options.maxUploadBytes = 1000;
    start();
    RawClient c;
    auto data = loginAndPassive(c, server->port());
    ASSERT_TRUE(data);
    // Waiting for the 150 makes sure the upload is running before the bytes go out, so the limit
    // is met in readData.
    EXPECT_EQ(c.ask("STOR big.bin").substr(0, 3), "150");
    data->write(QByteArray(5000, 'x'));
    EXPECT_EQ(c.line().substr(0, 3), "552");
    EXPECT_EQ(server->counters().oversizeUploads, 1u);
    // The ".part" file would show up in this list too, so the temporary file must be gone as well.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// Drives our client through a whole upload as the main window does: by the reply codes.
struct Upload {
    FtpClient client;
    std::vector<int> codes;
    bool failed = false;
    bool finished = false;
    std::string error;
    // Returns at once; the steps run from the event loop, and the caller waits for finished. Each
    // step starts the next request from inside the report of the one before, which works only if
    // the client is idle again by then.
    void run(std::uint16_t port, const std::string& file, const std::string& user, const std::string& password) {
        // Captured by value because the parameters are gone when the later replies arrive.
        client.onRequestDone = [=, this](int code, bool err, const std::string& why) {
            codes.push_back(code);
            if (err) {
                failed = true;
                error = why;
                finished = true;
                return;
            }
            switch (code) {
            case 220: client.User(user); break;
            case 331: client.Pass(password); break;
            case 230: client.Put(file, fs::path(file).filename().string()); break;
            case 226: client.Quit(); break;
            // The 221 after Quit ends here, as does an unexpected code, so the wait does not hang;
            // the tests then look at codes or at the stored file.
            default: finished = true; break;
            }
        };
        client.Open("127.0.0.1", port);
    }
};

// The full path from client to server. The size of 300000 bytes is meant to need more than one
// read of the data socket, and the bytes must come out unchanged.
TEST_F(ServerFixture, OurClientUploadsToOurServerThroughATemporaryFile) {
    start();
    QTemporaryDir src;
    const fs::path file = fs::path(src.path().toStdString()) / "TransferData.zip";
    std::string bytes(300000, '\0');
    // Cut to one byte, i * 7 runs through all 256 values, zero, CR and LF among them: index 37
    // gives 259, stored as 3. A text-mode conversion would therefore show.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    writeFile(file, bytes);
    Upload u;
    u.run(server->port(), file.string(), "Tr%62Xm", "pW4#tz&");
    ASSERT_TRUE(waitUntil([&] { return u.finished; }));
    EXPECT_FALSE(u.failed) << u.error;
    // One code per request: the 227 and 150 inside Put are not reported on their own.
    EXPECT_EQ(u.codes, (std::vector<int>{220, 331, 230, 226, 221}));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(readAll(stored[0]), bytes);
    EXPECT_FALSE(fs::exists(stored[0] + ".part"));
}

TEST_F(ServerFixture, ClientReportsAWrongPasswordAsAnError) {
    start();
    QTemporaryDir src;
    const fs::path file = fs::path(src.path().toStdString()) / "x.zip";
    writeFile(file, "x");
    Upload u;
    u.run(server->port(), file.string(), "Tr%62Xm", "nope");
    ASSERT_TRUE(waitUntil([&] { return u.finished; }));
    EXPECT_TRUE(u.failed);
    // The replies are 220, 331 and 530. A code of 400 or above is an error, so the run stops
    // before Put.
    EXPECT_EQ(u.codes.back(), 530);
    EXPECT_TRUE(stored.empty());
}

// The listener accepts the connection but nobody writes the 220 greeting, so Open can end only by
// its time-out, shortened here to 200 ms.
TEST(FtpClientTest, SilentServerTimesOut) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    FtpClient client;
    client.setTimeoutMs(200);
    bool failed = false;
    std::string why;
    client.onRequestDone = [&](int, bool err, const std::string& w) {
        failed = err;
        why = w;
    };
    ASSERT_TRUE(client.Open("127.0.0.1", silent.serverPort()));
    EXPECT_FALSE(client.Open("127.0.0.1", silent.serverPort()));   // one request at a time
    ASSERT_TRUE(waitUntil([&] { return failed; }));
    EXPECT_EQ(why, "Time-out");
    EXPECT_FALSE(client.requestRunning());
}

TEST(FtpClientTest, ClosedPortIsAnError) {
    // Finds a free port by listening on it for a moment; after the close nobody answers there and
    // the connection is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const auto port = probe.serverPort();
    probe.close();
    FtpClient client;
    // Two flags, so that a wrongly reported success ends the wait and fails the check below
    // instead of running into the time limit.
    bool done = false, failed = false;
    client.onRequestDone = [&](int, bool err, const std::string&) {
        done = true;
        failed = err;
    };
    client.Open("127.0.0.1", port);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(failed);
}

// Runs the client against a server that does not share our code, so a mistake made alike in our
// client and our server would show here.
TEST(FtpClientTest, UploadsToPyftpdlib) {
    QProcess check;
    check.start("/usr/bin/python3", {"-c", "import pyftpdlib"});
    check.waitForFinished();
    if (check.exitCode() != 0) GTEST_SKIP() << "python3-pyftpdlib is not installed (scripts/setup-deps)";
    QTemporaryDir root, src;
    // With -c the first extra argument is sys.argv[1], the folder to serve. The script takes a
    // free port and prints it, flushed, because serve_forever does not return and the line could
    // otherwise stay in the buffer.
    const char* script =
        "import sys\n"
        "from pyftpdlib.authorizers import DummyAuthorizer\n"
        "from pyftpdlib.handlers import FTPHandler\n"
        "from pyftpdlib.servers import FTPServer\n"
        "a = DummyAuthorizer(); a.add_user('Tr%62Xm', 'pW4#tz&', sys.argv[1], perm='elradfmw')\n"
        "FTPHandler.authorizer = a\n"
        "s = FTPServer(('127.0.0.1', 0), FTPHandler)\n"
        "print(s.address[1], flush=True)\n"
        "s.serve_forever()\n";
    QProcess py;
    py.start("/usr/bin/python3", {"-c", script, root.path()});
    ASSERT_TRUE(py.waitForReadyRead(testing::kWaitMs));
    const int port = py.readLine().trimmed().toInt();
    // toInt gives 0 when the line is not a number, such as an empty one.
    ASSERT_GT(port, 0);
    const fs::path file = fs::path(src.path().toStdString()) / "TransferData.zip";
    writeFile(file, std::string(70000, 'z'));
    Upload u;
    u.run(static_cast<std::uint16_t>(port), file.string(), "Tr%62Xm", "pW4#tz&");
    ASSERT_TRUE(waitUntil([&] { return u.finished; }));
    EXPECT_FALSE(u.failed) << u.error;
    EXPECT_EQ(readAll(fs::path(root.path().toStdString()) / "TransferData.zip"), std::string(70000, 'z'));
    // The script has no end of its own, so it is killed and then waited for before the folders are
    // removed.
    py.kill();
    py.waitForFinished();
}

}  // namespace
}  // namespace orveld::net
