// The child-process harness itself: what a child mounts stays in the child's
// own mount namespace, also where the tests run in a chroot whose / is a
// folder on a mount shared with other namespaces (a root entered with
// `unshare -m` and `chroot` on a systemd machine, whose / is shared).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "ChildProcess.h"
#include "CoreTestSupport.h"

namespace {
const QString kChrootRole = QStringLiteral("chroot-on-a-shared-mount");

// The mount that `path` (relative to the folder `at`) lies on; 0 when unknown.
quint64 MountOf(int at, const char* path) {
    struct statx info {};
    if (::statx(at, path, AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &info) != 0 ||
        !(info.stx_mask & STATX_MNT_ID))
        return 0;
    return info.stx_mnt_id;
}

// In a child with a namespace of its own: a shared tmpfs with a peer, a chroot
// in a folder on it with the system's programs, and from in there a child of
// the harness. Its private /tmp must not show at the peer.
void RunInAChrootOnASharedMount() {
    const QString holder = QStringLiteral("/tmp/holder");
    const QString jail = holder + QStringLiteral("/jail");
    ASSERT_TRUE(QDir().mkpath(holder) && QDir().mkpath(QStringLiteral("/tmp/peer")));
    ASSERT_EQ(::mount("tmpfs", "/tmp/holder", "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
    ASSERT_EQ(::mount(nullptr, "/tmp/holder", nullptr, MS_SHARED, nullptr), 0)
        << std::strerror(errno);
    ASSERT_EQ(::mount("/tmp/holder", "/tmp/peer", nullptr, MS_BIND, nullptr), 0)
        << std::strerror(errno);
    ASSERT_TRUE(QDir().mkpath(jail + QStringLiteral("/tmp")));
    ASSERT_TRUE(QDir().mkpath(jail + QStringLiteral("/probe")));
    for (const char* name :
         {"usr", "bin", "sbin", "lib", "lib32", "lib64", "libx32", "etc", "dev", "proc"}) {
        const QFileInfo top(QStringLiteral("/") + QLatin1String(name));
        const QString inJail = jail + u'/' + QLatin1String(name);
        if (top.isSymLink()) {
            ASSERT_TRUE(QFile::link(top.symLinkTarget(), inJail)) << name;
        } else if (top.isDir()) {
            ASSERT_TRUE(QDir().mkpath(inJail)) << name;
            ASSERT_EQ(::mount(top.filePath().toLocal8Bit().constData(),
                              inJail.toLocal8Bit().constData(), nullptr, MS_BIND | MS_REC, nullptr),
                      0)
                << name << ": " << std::strerror(errno);
        }
    }
    // The jail as the peer shows it, reached from inside the chroot.
    const int peer = ::open("/tmp/peer/jail", O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(peer, 0) << std::strerror(errno);
    ASSERT_NE(MountOf(peer, "."), 0u) << "no mount IDs here";
    ASSERT_EQ(::chroot(jail.toLocal8Bit().constData()), 0) << std::strerror(errno);
    ASSERT_EQ(::chdir("/usr"), 0);

    // A mount made here shows at the peer: the mount holding / is shared.
    ASSERT_EQ(::mount("tmpfs", "/probe", "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
    EXPECT_NE(MountOf(peer, "probe"), MountOf(peer, "."));
    ASSERT_EQ(::umount("/probe"), 0) << std::strerror(errno);

    ChildProcess child;
    const QString failed = child.Start(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("test -d /probe && pwd >/tmp/where; exec sleep 60")});
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    const QString where = child.HostPath(QStringLiteral("/tmp/where"));
    ASSERT_TRUE(child.WaitUntil([&] { return ReadBytes(where).endsWith('\n'); }))
        << (MountOf(peer, "tmp") != MountOf(peer, ".") ? "its /tmp shows at the peer; " : "")
        << child.Describe().toStdString();
    // The child starts in the chroot and the working folder it was given.
    EXPECT_EQ(ReadBytes(where), QByteArray("/usr\n"));
    // Its /tmp is its own: neither here nor at the peer is anything mounted.
    EXPECT_EQ(MountOf(AT_FDCWD, "/tmp"), MountOf(AT_FDCWD, "/"));
    EXPECT_EQ(MountOf(peer, "tmp"), MountOf(peer, "."));
    ::close(peer);
}

TEST(ChildProcessTest, MountsStayTheChildsInAChrootOnASharedMount) {
    if (ChildProcess::Role() == kChrootRole) {
        RunInAChrootOnASharedMount();
        return;
    }
    const QString why = ChildProcess::WhyNotIsolated();
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
    ChildProcess child;
    child.RunThisTest(kChrootRole);
}
}  // namespace
