// The listening socket on its own, with a real client at a path of the test's
// own: listen, a peer connects, its data comes, an answer goes back, close.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ChildProcess.h"
#include "CoreTestSupport.h"
#include "IPCSocket.h"
#include "TestSeams.h"

namespace {

class IPCSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        TestSeams::Current().SetSocketPath(path_);  // this test's own path
        socket_ = new IPCSocket(&window_);
        socket_->Path = path_;
        socket_->Connected = [this] { log_ << QStringLiteral("connected"); };
        socket_->DataAvailable = [this] {
            log_ << "data " + QString::fromLatin1(socket_->ReadAll());
        };
        socket_->Error = [this] { log_ << QStringLiteral("error"); };
    }
    void TearDown() override { TestSeams::Current().Reset(); }

    // Waits until the socket has logged `count` events in all.
    bool WaitForLog(int count) {
        return QTest::qWaitFor([&] { return log_.size() >= count; });
    }
    // Connects `peer` and waits until the socket has logged `count` events.
    bool ConnectPeer(QLocalSocket& peer, int count) {
        peer.connectToServer(path_);
        return peer.waitForConnected(5000) && WaitForLog(count);
    }

    QTemporaryDir dir_;
    const QString path_ = dir_.filePath(QStringLiteral("remote"));
    QWidget window_;
    IPCSocket* socket_ = nullptr;
    QStringList log_;
};

TEST_F(IPCSocketTest, ListenTalkAndClose) {
    socket_->Listen();
    ASSERT_EQ(TestSeams::ListeningPath(*socket_), path_);
    EXPECT_EQ(QFileInfo(path_).permissions() &
                  (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions())
        << "the socket file is the user's alone";
    EXPECT_FALSE(socket_->IsConnected());

    QLocalSocket client;
    client.connectToServer(path_);
    ASSERT_TRUE(client.waitForConnected(5000));
    ASSERT_TRUE(WaitForLog(1));
    EXPECT_EQ(log_, QStringList({"connected"}));
    EXPECT_TRUE(socket_->IsConnected());

    client.write("SetClockGear:9*");
    client.flush();
    ASSERT_TRUE(WaitForLog(2));
    EXPECT_EQ(log_.last(), "data SetClockGear:9*");

    socket_->Write("Ack:1*");
    socket_->Write("Ack:2*");
    QByteArray answer;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        if (client.waitForReadyRead(10)) answer += client.readAll();
        return answer.size() >= 12;
    }));
    EXPECT_EQ(answer, "Ack:1*Ack:2*") << "each write arrives, in order";

    // What a peer sends just before it goes is still delivered, then Error.
    client.write("last*");
    client.flush();
    client.disconnectFromServer();
    ASSERT_TRUE(WaitForLog(4));
    EXPECT_EQ(log_.mid(2), QStringList({"data last*", "error"}));
    EXPECT_FALSE(socket_->IsConnected());

    socket_->Close();
    EXPECT_EQ(TestSeams::ListeningPath(*socket_), QString());
    EXPECT_FALSE(QFileInfo::exists(path_)) << "closing removes the socket file";
}

TEST_F(IPCSocketTest, ASecondPeerIsClosedUnread) {
    socket_->Listen();
    QLocalSocket first;
    ASSERT_TRUE(ConnectPeer(first, 1));

    QLocalSocket second;
    second.connectToServer(path_);
    second.write("intruder*");
    second.flush();
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.state() == QLocalSocket::UnconnectedState; }))
        << "the second peer is dropped";

    // The first one is still served: its data comes, and nothing of the second's.
    first.write("mine*");
    first.flush();
    ASSERT_TRUE(WaitForLog(2));
    EXPECT_EQ(log_, QStringList({"connected", "data mine*"}));
}

// Disconnect ends the session and keeps the socket file listening at its path.
TEST_F(IPCSocketTest, DisconnectKeepsListening) {
    socket_->Listen();
    struct stat placed {};
    ASSERT_EQ(::lstat(QFile::encodeName(path_).constData(), &placed), 0);
    QLocalSocket first;
    first.connectToServer(path_);
    ASSERT_TRUE(first.waitForConnected(5000));
    ASSERT_TRUE(WaitForLog(1));
    socket_->Disconnect();
    EXPECT_FALSE(socket_->IsConnected());
    EXPECT_TRUE(first.state() == QLocalSocket::UnconnectedState || first.waitForDisconnected(5000));
    EXPECT_EQ(TestSeams::ListeningPath(*socket_), path_);
    socket_->Listen();  // listening still: nothing changes
    struct stat now {};
    ASSERT_EQ(::lstat(QFile::encodeName(path_).constData(), &now), 0);
    EXPECT_EQ(now.st_ino, placed.st_ino) << "the same socket file";

    QLocalSocket second;
    second.connectToServer(path_);
    ASSERT_TRUE(second.waitForConnected(5000));
    second.write("again*");
    second.flush();
    ASSERT_TRUE(WaitForLog(3));
    EXPECT_EQ(log_, QStringList({"connected", "connected", "data again*"}));
}

// A handler that runs an event loop of its own (a modal message) sees no
// other event of the socket meanwhile: what the peer sent, and its going,
// follow in order once the handler is done.
TEST_F(IPCSocketTest, EventsWaitForAHandlersOwnEventLoop) {
    QLocalSocket client;
    socket_->Connected = [&] {
        log_ << QStringLiteral("connected");
        client.write("first*");
        client.flush();
        EXPECT_TRUE(QTest::qWaitFor([&] { return socket_->BytesAvailable() > 0; }));
        client.disconnectFromServer();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !socket_->IsConnected(); }));
        log_ << QStringLiteral("connected done");
    };
    socket_->Listen();
    ASSERT_TRUE(ConnectPeer(client, 4));
    EXPECT_EQ(log_, QStringList({"connected", "connected done", "data first*", "error"}));
}

// While its owner holds the socket's events, the peer's data and its going
// wait, and the next peer waits for that end; then all follow in order.
TEST_F(IPCSocketTest, AHoldKeepsTheEventsUntilItEnds) {
    socket_->Listen();
    QLocalSocket first;
    ASSERT_TRUE(ConnectPeer(first, 1));
    QLocalSocket next;
    {
        const IPCSocket::Hold hold(*socket_);
        first.write("one*");
        first.flush();
        ASSERT_TRUE(QTest::qWaitFor([&] { return socket_->BytesAvailable() > 0; }));
        first.write("two*");
        first.flush();
        first.disconnectFromServer();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !socket_->IsConnected(); }));
        next.connectToServer(path_);
        ASSERT_TRUE(next.waitForConnected(5000));
        next.write("three*");
        next.flush();
        // The data came and the peer's end was read: neither was reported.
        EXPECT_EQ(log_, QStringList({"connected"}));
    }
    ASSERT_TRUE(WaitForLog(5));
    EXPECT_EQ(log_,
              QStringList({"connected", "data one*two*", "error", "connected", "data three*"}));
}

// A peer that sent something and closed before the socket read it: a write
// to it (the notifications of a drag) keeps what it sent, which comes before
// its end.
TEST_F(IPCSocketTest, AWriteToAPeerThatHasGoneKeepsWhatItSent) {
    socket_->Listen();
    QLocalSocket client;
    ASSERT_TRUE(ConnectPeer(client, 1));
    // Blocking calls of the client's own: the socket's event loop does not run.
    client.write("last*");
    ASSERT_TRUE(client.waitForBytesWritten(5000));
    client.disconnectFromServer();
    ASSERT_TRUE(client.state() == QLocalSocket::UnconnectedState ||
                client.waitForDisconnected(5000));
    socket_->Write("SetEventID:7*");
    socket_->Write("SetChannelSD:3,3209*");
    ASSERT_TRUE(WaitForLog(3));
    EXPECT_EQ(log_, QStringList({"connected", "data last*", "error"}));
}

// A peer that stops reading (its reading side shut) while it still sends:
// the writes to it fail, and the session goes on, losing nothing it sent. A
// plain socket of the test's, so that nothing reads on the peer's side.
TEST_F(IPCSocketTest, AWriteThatNobodyReadsLosesNothingOfThePeers) {
    socket_->Listen();
    const int peer = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(peer, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path_);
    ASSERT_LT(size_t(native.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    ASSERT_EQ(::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_TRUE(WaitForLog(1));
    ASSERT_EQ(::shutdown(peer, SHUT_RD), 0);
    ASSERT_EQ(::write(peer, "first*", 6), 6);
    socket_->Write("SetEventID:7*");
    socket_->Write("SetChannelSD:3,3209*");
    ASSERT_TRUE(WaitForLog(2));
    ASSERT_EQ(::write(peer, "second*", 7), 7);
    ASSERT_TRUE(WaitForLog(3));
    EXPECT_EQ(log_, QStringList({"connected", "data first*", "data second*"}));
    EXPECT_TRUE(socket_->IsConnected());
    ::close(peer);
}

// The hidden widget that stands for the socket goes with it, also when the
// socket has no window.
TEST(IPCSocket, HiddenStandInGoesWithTheSocket) {
    QPointer<QWidget> standIn;
    {
        IPCSocket socket;
        standIn = socket.Widget();
        ASSERT_TRUE(standIn);
        EXPECT_FALSE(standIn->isVisible());
    }
    EXPECT_TRUE(standIn.isNull());
    QWidget window;
    auto* socket = new IPCSocket(&window);
    standIn = socket->Widget();
    delete socket;
    EXPECT_TRUE(standIn.isNull());
}
// The process ends through exit() while the socket listens, as Qt ends it when
// its display connection breaks: the socket file goes all the same. A process
// forked from it that exits first leaves the file to its parent. In a child
// with a /tmp of its own.
TEST(IPCSocketExit, ExitTakesTheSocketFileAlongInItsOwnProcessOnly) {
    const QString path = QStringLiteral("/tmp/remote");
    if (ChildProcess::Role() == QLatin1String("exit")) {
        TestSeams::Current().SetSocketPath(path);
        // Never destroyed, and reachable to the leak checker: exit() comes first.
        static auto* const socket = new IPCSocket;
        socket->Path = path;
        socket->Listen();
        if (TestSeams::ListeningPath(*socket) != path) std::exit(2);
        const pid_t forked = ::fork();
        if (forked == 0) std::exit(0);
        int status = 0;
        if (forked < 0 || ::waitpid(forked, &status, 0) != forked) std::exit(2);
        std::printf("after the forked process's exit: %s\n",
                    QFileInfo::exists(path) ? "there" : "gone");
        std::fflush(stdout);
        std::exit(3);
    }
    const QString why = ChildProcess::WhyNotIsolated();
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
    ChildProcess child;
    const QString failed = child.StartThisTest(QStringLiteral("exit"));
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    ASSERT_TRUE(child.WaitForExit()) << child.Describe().toStdString();
    ASSERT_EQ(child.ExitCode(), 3) << child.Describe().toStdString();
    EXPECT_TRUE(child.Output().contains("after the forked process's exit: there"))
        << child.Describe().toStdString();
    EXPECT_FALSE(QFileInfo::exists(child.HostPath(path))) << child.Describe().toStdString();
}

}  // namespace
