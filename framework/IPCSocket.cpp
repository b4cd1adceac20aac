#include "IPCSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "Logging.h"

namespace {
IPCSocket::PathRedirect& Redirect() {
    static IPCSocket::PathRedirect redirect;
    return redirect;
}

// The socket has no visible part: a hidden widget stands in for it among the
// window's controls (its name, its place in the creation order).
QWidget* NewHiddenStandIn(QWidget* parent) {
    auto* place = new QWidget(parent);
    place->hide();
    return place;
}

void Warn(const QString& path, const QString& reason) {
    qCWarning(lcVeltrane).noquote() << QStringLiteral("not listening on %1: %2").arg(path, reason);
}

QString ErrnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

bool FillAddress(const QByteArray& path, sockaddr_un* address) {
    if (path.size() >= static_cast<qsizetype>(sizeof(address->sun_path))) return false;
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, path.constData(), static_cast<size_t>(path.size()));
    return true;
}

enum class PeerProbe { Listening, Stale, Unknown };

// Whether some program accepts connections on the socket file at `path`. A
// non-blocking connect answers at once: refused means nobody listens there.
PeerProbe ProbePeer(const QByteArray& path) {
    sockaddr_un address{};
    if (!FillAddress(path, &address)) return PeerProbe::Unknown;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return PeerProbe::Unknown;
    const int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    const int error = errno;
    ::close(fd);
    if (rc == 0 || error == EAGAIN || error == EINPROGRESS) return PeerProbe::Listening;
    if (error == ECONNREFUSED) return PeerProbe::Stale;
    return PeerProbe::Unknown;
}

FileIdentity IdentityOf(const struct stat& info) { return {info.st_dev, info.st_ino}; }

bool IsFile(const QByteArray& path, const FileIdentity& identity) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && info.st_dev == identity.Device &&
           info.st_ino == identity.Inode;
}

// What a path holds, for a new socket file.
enum class Occupant { Nothing, OwnStaleSocket, Other };

// Only a socket file of this user's that nobody listens on may be replaced;
// for anything else `reason` says why it stays.
Occupant LookAt(const QByteArray& path, QString* reason) {
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0) {
        if (errno == ENOENT) return Occupant::Nothing;
        *reason = ErrnoText();
        return Occupant::Other;
    }
    if (!S_ISSOCK(info.st_mode)) {
        *reason = QStringLiteral("the path exists and is not a socket; it is left untouched");
        return Occupant::Other;
    }
    if (info.st_uid != ::geteuid()) {
        *reason =
            QStringLiteral("the socket file there belongs to another user; it is left untouched");
        return Occupant::Other;
    }
    switch (ProbePeer(path)) {
        case PeerProbe::Listening:
            *reason = QStringLiteral("another program is listening there");
            return Occupant::Other;
        case PeerProbe::Unknown:
            *reason = QStringLiteral("the socket file there may be in use; it is left untouched");
            return Occupant::Other;
        case PeerProbe::Stale:
            break;
    }
    return Occupant::OwnStaleSocket;
}

// Removes the socket file at `path` only while it still is the one we placed
// there: whatever took the path since (a file, another program's socket) stays.
// System calls only: it also runs while the process ends (PlacedFiles).
void RemoveIfOurs(const QByteArray& path, const FileIdentity& placed) {
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0) return;
    if (!S_ISSOCK(info.st_mode) || info.st_dev != placed.Device || info.st_ino != placed.Inode)
        return;
    ::unlink(path.constData());
}

bool Rename(const QByteArray& from, const QByteArray& to, unsigned int flags) {
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), flags) == 0;
}

// Whether a rename failed because the file system takes no flags (NFS, CIFS,
// most FUSE file systems): EINVAL is given for nothing else here.
bool FlagsRefused(int error) { return error == EINVAL || error == ENOSYS; }

// Why a stale socket file of the user's stays: it cannot be replaced without a
// risk to a program that starts at the same time. Nobody listened on it when
// looked at; one that has bound its socket but not yet listens looks the same,
// so the user is asked to remove it only when no other copy runs.
QString StaleSocketStays(const QByteArray& target) {
    return QStringLiteral(
               "a socket file of yours is there that nobody listens on, and this file system "
               "cannot replace it safely; if no other %1 is running, remove %2 and start %1 again")
        .arg(QCoreApplication::applicationName(), QFile::decodeName(target));
}

enum class Placing { Placed, Refused, FlagsRefused };

// Moves the socket file `inside` (in a private folder) to `target`, where
// nothing may be but a stale socket file of this user's. Nothing at the target
// is ever removed by its name: a stale file is exchanged with ours, looked at
// again where it came out (the private folder, where nobody else can change
// it) and only then removed; whatever came out that is not stale goes back.
// FlagsRefused: the file system cannot move without replacing; nothing moved.
Placing PlaceSocket(const QByteArray& inside, const QByteArray& target, QString* reason) {
    // A path that keeps changing under us is given up after a few rounds.
    for (int round = 0; round < 4; ++round) {
        if (Rename(inside, target, RENAME_NOREPLACE)) return Placing::Placed;
        if (FlagsRefused(errno)) return Placing::FlagsRefused;
        if (errno != EEXIST) {
            *reason = ErrnoText();
            return Placing::Refused;
        }
        switch (LookAt(target, reason)) {
            case Occupant::Nothing:
                continue;  // it went meanwhile
            case Occupant::Other:
                return Placing::Refused;
            case Occupant::OwnStaleSocket:
                break;
        }
        if (!Rename(inside, target, RENAME_EXCHANGE)) {
            if (errno == ENOENT) continue;
            *reason = FlagsRefused(errno) ? StaleSocketStays(target) : ErrnoText();
            return Placing::Refused;
        }
        if (LookAt(inside, reason) == Occupant::OwnStaleSocket) {
            ::unlink(inside.constData());
            return Placing::Placed;
        }
        // Between the look and the exchange another program placed its
        // socket there: it goes back, and ours comes out again.
        if (!Rename(inside, target, RENAME_EXCHANGE))
            *reason = QStringLiteral("%1; putting it back failed: %2").arg(*reason, ErrnoText());
        return Placing::Refused;
    }
    *reason = QStringLiteral("the path keeps changing; it is left untouched");
    return Placing::Refused;
}

// How many connecting peers wait for accept; one is served, the others are
// closed at once.
constexpr int kBacklog = 4;

// A listening socket file made beside `target` and moved into place
// (PlaceSocket): bound in a private folder beside the path and given its mode
// there. `placed` is the socket file's identity, taken before the move (the
// move keeps it).
int ListenBeside(const QByteArray& target, FileIdentity* placed, QString* reason,
                 bool* flagsRefused) {
    QByteArray folder = target + "-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        *reason = QStringLiteral("cannot make a folder beside the path: %1").arg(ErrnoText());
        return -1;
    }
    const QByteArray inside = folder + "/s";
    sockaddr_un address{};
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    struct stat info {};
    bool ok = false;
    if (fd < 0 || !FillAddress(inside, &address)) {
        *reason = fd < 0 ? ErrnoText() : QStringLiteral("the path is too long");
    } else if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
               ::lstat(inside.constData(), &info) != 0 ||
               ::chmod(inside.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, kBacklog) != 0) {
        *reason = ErrnoText();
    } else {
        switch (PlaceSocket(inside, target, reason)) {
            case Placing::Placed:
                *placed = IdentityOf(info);
                ok = true;
                break;
            case Placing::FlagsRefused:
                *flagsRefused = true;
                break;
            case Placing::Refused:
                break;
        }
    }
    // Only our own file is removed from the folder; should another program's
    // file have been left there, the folder stays and the warning names it.
    if (IsFile(inside, IdentityOf(info))) ::unlink(inside.constData());
    if (::rmdir(folder.constData()) != 0 && errno == ENOTEMPTY)
        *reason += QStringLiteral("; what came out of the path is kept in %1")
                       .arg(QFile::decodeName(folder));
    if (!ok && fd >= 0) ::close(fd);
    return ok ? fd : -1;
}

// Where the file system takes no rename flags, the socket is bound at the path
// itself. A bind fails on any existing path, so it replaces nothing, and a
// stale socket file of the user's stays: `reason` says what to do about it.
// The socket's own mode, set before the bind, is the file's from the start.
int ListenInPlace(const QByteArray& target, FileIdentity* placed, QString* reason) {
    sockaddr_un address{};
    if (!FillAddress(target, &address)) {
        *reason = QStringLiteral("the path is too long");
        return -1;
    }
    for (int round = 0; round < 4; ++round) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            *reason = ErrnoText();
            return -1;
        }
        if (::fchmod(fd, S_IRUSR | S_IWUSR) == 0 &&
            ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
            struct stat info {};
            if (::lstat(target.constData(), &info) == 0 && ::listen(fd, kBacklog) == 0) {
                *placed = IdentityOf(info);
                return fd;
            }
            *reason = ErrnoText();
            RemoveIfOurs(target, IdentityOf(info));
            ::close(fd);
            return -1;
        }
        const int error = errno;
        ::close(fd);
        if (error != EADDRINUSE) {
            *reason = QString::fromLocal8Bit(std::strerror(error));
            return -1;
        }
        switch (LookAt(target, reason)) {
            case Occupant::Nothing:
                continue;  // it went meanwhile
            case Occupant::Other:
                return -1;
            case Occupant::OwnStaleSocket:
                *reason = StaleSocketStays(target);
                return -1;
        }
    }
    *reason = QStringLiteral("the path keeps changing; it is left untouched");
    return -1;
}

// A listening socket file made at `path`: moved into place where the file
// system can do so without replacing anything, else bound there.
int ListenAt(const QString& path, FileIdentity* placed, QString* reason) {
    const QByteArray target = QFile::encodeName(path);
    bool flagsRefused = false;
    const int fd = ListenBeside(target, placed, reason, &flagsRefused);
    if (fd >= 0 || !flagsRefused) return fd;
    reason->clear();
    return ListenInPlace(target, placed, reason);
}

// The socket files that this process has placed and not removed yet. Every
// socket removes its own when it stops listening; whatever ends the process
// through exit() before that (Qt does so when the display connection breaks)
// still runs the list's exit handler, which removes what is left by the same
// rule. A process forked from this one removes nothing when it exits. The list
// itself is never destroyed, so a socket that goes after the exit handler
// still finds it.
class PlacedFiles {
public:
    static PlacedFiles& Get() {
        static PlacedFiles* const files = [] {
            auto* made = new PlacedFiles;
            std::atexit([] { Get().RemoveAll(); });
            return made;
        }();
        return *files;
    }

    void Add(const IPCSocket* socket, const QByteArray& path, const FileIdentity& identity) {
        entries_.push_back({socket, path, identity});
    }
    void Remove(const IPCSocket* socket) {
        for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
            if (entry->Socket != socket) continue;
            RemoveIfOurs(entry->Path, entry->Identity);
            entries_.erase(entry);
            return;
        }
    }

private:
    PlacedFiles() = default;

    void RemoveAll() {
        if (::getpid() != owner_) return;
        for (const Entry& entry : entries_) RemoveIfOurs(entry.Path, entry.Identity);
        entries_.clear();
    }

    struct Entry {
        const IPCSocket* Socket;
        QByteArray Path;
        FileIdentity Identity;
    };
    const pid_t owner_ = ::getpid();
    std::vector<Entry> entries_;
};
}  // namespace

IPCSocket::IPCSocket(QWidget* parent)
    : QObject(parent), Control(NewHiddenStandIn(parent)), standIn_(Widget()) {}

IPCSocket::~IPCSocket() {
    // The peer is let go and the socket file removed; no event is raised.
    DropPeer();
    StopListening();
    // Without a parent nobody else deletes it; with one, it goes with the
    // socket rather than with the window.
    delete standIn_.data();
}

IPCSocket::Hold::Hold(IPCSocket& socket) : socket_(&socket) { ++socket.holds_; }

IPCSocket::Hold::~Hold() {
    if (socket_) socket_->EndHold();
}

IPCSocket::PathRedirect IPCSocket::SetPathRedirect(PathRedirect redirect) {
    return std::exchange(Redirect(), std::move(redirect));
}

void IPCSocket::Listen() {
    if (listenFd_ >= 0) {
        if (StillPlaced()) return;
        // Someone took the path: this socket cannot be reached any more.
        StopListening();
    }
    const QString path = Redirect() ? Redirect()(Path) : Path;
    if (path.isEmpty()) {
        Warn(path, QStringLiteral("no path"));
        return;
    }
    QString reason;
    FileIdentity placed;
    const int fd = ListenAt(path, &placed, &reason);
    if (fd < 0) {
        Warn(path, reason);
        return;
    }
    listenFd_ = fd;
    listeningPath_ = path;
    placed_ = placed;
    PlacedFiles::Get().Add(this, QFile::encodeName(path), placed);
    acceptDeferred_ = false;
    acceptNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(acceptNotifier_, &QSocketNotifier::activated, EventScope(), [this] { AcceptPeers(); });
}

bool IPCSocket::StillPlaced() const { return IsFile(QFile::encodeName(listeningPath_), placed_); }

void IPCSocket::Disconnect() {
    DropPeer();  // the connection ends by the owner's own choice: no Error
    ResumeAccepting();
}

void IPCSocket::Close() {
    Disconnect();
    StopListening();
}

void IPCSocket::StopListening() {
    if (listenFd_ < 0) return;
    if (acceptNotifier_) {
        acceptNotifier_->setEnabled(false);
        // Close may run inside the notifier's own signal.
        acceptNotifier_->deleteLater();
        acceptNotifier_ = nullptr;
    }
    ::close(listenFd_);
    listenFd_ = -1;
    acceptDeferred_ = false;
    PlacedFiles::Get().Remove(this);
    listeningPath_.clear();
}

bool IPCSocket::IsConnected() const {
    return peer_ && peer_->state() == QLocalSocket::ConnectedState;
}

QByteArray IPCSocket::ReadAll() { return peer_ ? peer_->readAll() : QByteArray(); }

qint64 IPCSocket::BytesAvailable() const { return peer_ ? peer_->bytesAvailable() : 0; }

void IPCSocket::Write(const QByteArray& data) {
    // A peer that has closed its end reads nothing more, and a write to it
    // would fail and throw away what it sent before it went, still unread.
    if (!IsConnected() || PeerHasEnded()) return;
    inWrite_ = true;
    // Each Write leaves as its own write, in order: sent on the descriptor
    // while nothing waits before it, so that a peer that stops reading just
    // now (its end closing between the look above and the send) only fails
    // the send, where the socket's own write would abort the session and
    // throw away what the peer sent, still unread. Its end comes as an event
    // of its own. What does not fit into the socket now waits in its buffer.
    qsizetype sent = 0;
    if (peer_->bytesToWrite() == 0) {
        const int fd = static_cast<int>(peer_->socketDescriptor());
        while (sent < data.size()) {
            const ssize_t n =
                ::send(fd, data.constData() + sent, static_cast<size_t>(data.size() - sent),
                       MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += n;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                break;
            } else {
                sent = data.size();  // nobody reads it any more
            }
        }
    }
    if (sent < data.size()) {
        peer_->write(data.mid(sent));
        if (peer_) peer_->flush();
    }
    inWrite_ = false;
    if (holds_ > 0) return;
    // A peer found gone while writing is reported after the writer's handler.
    if (goneDue_)
        QMetaObject::invokeMethod(this, &IPCSocket::DeliverHeld, Qt::QueuedConnection);
    else
        ResumeAccepting();
}

void IPCSocket::AcceptPeers() {
    while (listenFd_ >= 0) {
        // A peer that has gone, with its end not yet read, is no reason to
        // turn the next one away: its session ends first.
        if (peer_ && PeerHasEnded()) {
            if (holds_ > 0 || inWrite_) {
                // The last session's end is still to be reported.
                DeferAccepting();
                return;
            }
            EndGonePeer();
            continue;  // Error may have changed the listening
        }
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) break;  // none waiting (or the peer gave up already)
        if (peer_) {
            // One peer at a time: while the first one is still connected, a
            // second one is closed at once, unread.
            ::close(fd);
            continue;
        }
        auto* socket = new QLocalSocket(this);
        if (!socket->setSocketDescriptor(fd)) {
            ::close(fd);
            delete socket;
            continue;
        }
        peer_ = socket;
        connect(socket, &QLocalSocket::readyRead, EventScope(), [this] { PeerDataReady(); });
        connect(socket, &QLocalSocket::disconnected, EventScope(), [this] { PeerGone(); });
        connect(socket, &QLocalSocket::errorOccurred, EventScope(), [this] { PeerGone(); });
        const QPointer<IPCSocket> alive(this);
        ++holds_;
        Connected();
        if (!alive) return;
        EndHold();
    }
}

bool IPCSocket::PeerHasEnded() const {
    if (!peer_) return false;
    pollfd look{static_cast<int>(peer_->socketDescriptor()), POLLRDHUP, 0};
    if (look.fd < 0) return true;
    return ::poll(&look, 1, 0) > 0 && (look.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

void IPCSocket::EndGonePeer() {
    // Reading up to the end of the stream delivers what the peer sent
    // (DataAvailable); reading its end raises Error (PeerGone).
    constexpr int kMostReads = 64;
    for (int read = 0; peer_ && read < kMostReads; ++read) {
        if (!peer_->waitForReadyRead(0)) break;
    }
    if (peer_) PeerGone();
}

void IPCSocket::DeferAccepting() {
    acceptDeferred_ = true;
    if (acceptNotifier_) acceptNotifier_->setEnabled(false);
}

void IPCSocket::ResumeAccepting() {
    if (!acceptDeferred_) return;
    acceptDeferred_ = false;
    // The notifier reports a peer still waiting at once.
    if (acceptNotifier_) acceptNotifier_->setEnabled(true);
}

void IPCSocket::PeerDataReady() {
    if (!peer_) return;
    if (holds_ > 0) {
        // Left unread; the socket does not announce it again.
        dataAgain_ = true;
        return;
    }
    dataAgain_ = false;
    const QPointer<IPCSocket> alive(this);
    ++holds_;
    DataAvailable();
    if (alive) EndHold();
}

void IPCSocket::PeerGone() {
    if (!peer_) return;
    if (holds_ > 0 || inWrite_) {
        goneDue_ = true;
        return;
    }
    goneDue_ = false;
    // What the peer sent before it went is still delivered.
    if (peer_->bytesAvailable() > 0) {
        PeerDataReady();
        if (!peer_) return;
    }
    DropPeer();
    Error();
    ResumeAccepting();
}

// Once nothing holds the events, what waited follows from the event loop,
// not from inside the code that held them.
void IPCSocket::EndHold() {
    if (--holds_ > 0) return;
    if (goneDue_ || dataAgain_)
        QMetaObject::invokeMethod(this, &IPCSocket::DeliverHeld, Qt::QueuedConnection);
    else if (!inWrite_)
        ResumeAccepting();
}

// The data that waited, then the peer's end (which delivers what is left of
// its data first), then the next peer.
void IPCSocket::DeliverHeld() {
    if (holds_ > 0 || inWrite_) return;  // the next EndHold comes back here
    if (goneDue_) {
        PeerGone();
    } else if (dataAgain_ && peer_ && peer_->bytesAvailable() > 0) {
        PeerDataReady();
    } else {
        dataAgain_ = false;
        ResumeAccepting();
    }
}

void IPCSocket::DropPeer() {
    goneDue_ = false;
    dataAgain_ = false;
    if (!peer_) return;
    QLocalSocket* socket = peer_;
    peer_ = nullptr;
    disconnect(socket, nullptr, EventScope(), nullptr);
    socket->abort();
    socket->deleteLater();
}
