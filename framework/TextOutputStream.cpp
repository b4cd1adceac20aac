#include "TextOutputStream.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

namespace {
// The temporary file's name: a short fixed prefix and a random part, so that it
// fits in a folder whatever the length of the file's own name.
constexpr char kReplacementPrefix[] = ".veltrane-save-";
constexpr int kRandomLetters = 8;
constexpr int kNameAttempts = 100;

QString NotARegularFile() {
    return QCoreApplication::translate("TextOutputStream", "not a regular file");
}

QString Reason(int code) {
    // A failure that left no code is still an input or output error.
    return qt_error_string(code != 0 ? code : EIO);
}

QByteArray RandomName() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name(kReplacementPrefix);
    for (int i = 0; i < kRandomLetters; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
    return name;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool WriteAllAt(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::pwrite(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = EIO;
            return false;
        }
        done += written;
    }
    return true;
}

bool ReadAllAt(int fd, QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got =
            ::pread(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done), done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += got;
    }
    return true;
}

// Takes room on the disk for a file of `newSize` bytes; 0, or the error.
int Reserve(int fd, off_t oldSize, off_t newSize) {
    const int reserved = ::posix_fallocate(fd, 0, newSize);
    if (reserved != EBADF || (::fcntl(fd, F_GETFL) & O_ACCMODE) != O_WRONLY) return reserved;
    // On a file system without fallocate the C library takes the room by
    // reading the file first, which a file open only for writing refuses:
    // the room past the old end is then taken by writing zeros there (the
    // text goes over them), and the old bytes hold their own.
    const QByteArray zeros(qsizetype{64} * 1024, '\0');
    for (off_t at = oldSize; at < newSize;) {
        const ssize_t written =
            ::pwrite(fd, zeros.constData(),
                     static_cast<size_t>(std::min<off_t>(zeros.size(), newSize - at)), at);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return written == 0 ? EIO : errno;
        at += written;
    }
    return 0;
}

// Cuts the file back to `size` when it grew.
void RestoreSize(int fd, off_t size) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > size) ::ftruncate(fd, size);
}
}  // namespace

std::unique_ptr<TextOutputStream> TextOutputStream::Create(const FolderItem& file, QString* error) {
    auto fail = [error](const QString& reason) {
        if (error) *error = reason;
        return nullptr;
    };
    if (file.IsNil()) return fail(QCoreApplication::translate("TextOutputStream", "no file given"));
    // A named pipe or a device is no file to save into, and renaming over it
    // would replace it: whatever is not a regular file is left alone.
    QByteArray path = QFile::encodeName(file.NativePath());
    struct stat info {};
    const bool exists = ::stat(path.constData(), &info) == 0;
    if (!exists && errno != ENOENT) return fail(Reason(errno));
    if (exists && !S_ISREG(info.st_mode)) return fail(NotARegularFile());
    if (exists) {
        // A save writes through symbolic links: the file they name is replaced.
        char real[PATH_MAX];
        if (!::realpath(path.constData(), real)) return fail(Reason(errno));
        path = real;
    }

    std::unique_ptr<TextOutputStream> stream(new TextOutputStream());
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : path.left(slash > 0 ? slash : 1);
    stream->name_ = path.mid(slash + 1);
    if (stream->name_.isEmpty()) return fail(Reason(EISDIR));
    // Everything from here on works in this folder, whatever becomes of its path.
    stream->folderFd_ = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (stream->folderFd_ < 0 && errno == EACCES)
        stream->folderFd_ = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (stream->folderFd_ < 0) return fail(Reason(errno));

    if (!exists) {
        // A new file gets what any new file in the folder gets (the umask, the
        // folder's default ACL).
        if (!stream->MakeReplacement(0666)) return fail(stream->error_);
        return stream;
    }
    struct stat old {};
    if (::fstatat(stream->folderFd_, stream->name_.constData(), &old, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(Reason(errno));
    if (!S_ISREG(old.st_mode)) return fail(NotARegularFile());
    if (::faccessat(stream->folderFd_, stream->name_.constData(), W_OK, AT_EACCESS) != 0)
        return fail(Reason(errno));
    stream->old_ = old;
    stream->identity_ = FileIdentity::OfPath(path);
    // A new file takes the old one's place only when it can be all that the
    // old one is; the temporary file is private to this process until then.
    const bool replace = old.st_nlink == 1 && stream->identity_ && stream->MakeReplacement(0600) &&
                         stream->identity_->GiveTo(stream->replacementFd_);
    if (!replace) {
        stream->DropReplacement();
        if (!stream->OpenInPlace()) return fail(stream->error_);
    }
    return stream;
}

TextOutputStream::~TextOutputStream() {
    DropReplacement();
    if (inPlaceFd_ >= 0) ::close(inPlaceFd_);
    if (folderFd_ >= 0) ::close(folderFd_);
}

bool TextOutputStream::Fail(int code) {
    error_ = Reason(code);
    return false;
}

bool TextOutputStream::MakeReplacement(mode_t mode) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QByteArray name = RandomName();
        const int fd = ::openat(folderFd_, name.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            replacementFd_ = fd;
            replacementName_ = name;
            return true;
        }
        if (errno != EEXIST) return Fail(errno);
    }
    return Fail(EEXIST);
}

void TextOutputStream::DropReplacement() {
    if (replacementFd_ < 0) return;
    ::unlinkat(folderFd_, replacementName_.constData(), 0);
    ::close(std::exchange(replacementFd_, -1));
    replacementName_.clear();
}

bool TextOutputStream::OpenInPlace() {
    constexpr int kFlags = O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;
    // For reading too where that is allowed, so that the old bytes can be put back.
    int fd = ::openat(folderFd_, name_.constData(), O_RDWR | kFlags);
    if (fd < 0 && errno == EACCES) fd = ::openat(folderFd_, name_.constData(), O_WRONLY | kFlags);
    if (fd < 0) return Fail(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !SameFile(info, *old_)) {
        ::close(fd);
        error_ = S_ISREG(info.st_mode) ? QCoreApplication::translate(
                                             "TextOutputStream", "the file was replaced meanwhile")
                                       : NotARegularFile();
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    inPlaceFd_ = fd;
    error_.clear();  // why no temporary file could be made no longer matters
    return true;
}

bool TextOutputStream::WriteLine(const QString& text) {
    if (closed_) return false;
    text_ += text.toUtf8();
    text_ += '\n';
    return true;
}

bool TextOutputStream::Replace() {
    const int fd = replacementFd_;
    if (!WriteAllAt(fd, text_)) {
        const int code = errno;
        DropReplacement();
        return Fail(code);
    }
    // Writing may have taken a set-group-ID bit away again; the file must
    // still be all that the old one is when it takes its place.
    const bool same = !old_ || identity_->GiveTo(fd);
    if (same && ::fsync(fd) != 0) {
        const int code = errno;
        DropReplacement();
        return Fail(code);
    }
    if (same &&
        ::renameat(folderFd_, replacementName_.constData(), folderFd_, name_.constData()) == 0) {
        ::close(std::exchange(replacementFd_, -1));
        replacementName_.clear();
        return true;
    }
    const int code = errno;
    DropReplacement();
    // The folder refused the rename (the file is a mount point, say): the
    // old file is written in place after all.
    if (!old_) return Fail(code);
    return OpenInPlace() && WriteInPlace();
}

bool TextOutputStream::WriteInPlace() {
    const int fd = inPlaceFd_;
    const QByteArray& text = text_;
    const off_t newSize = text.size();
    // Writing, cutting and reserving take the set-user-ID and set-group-ID
    // bits away from a writer without the privilege to keep them; where this
    // process may set them (it owns the file), they are given back.
    auto done = [this, fd](bool written, int code) {
        struct stat info {};
        if (::fstat(fd, &info) == 0 && (info.st_mode & 07777) != (old_->st_mode & 07777))
            ::fchmod(fd, old_->st_mode & 07777);
        ::close(std::exchange(inPlaceFd_, -1));
        return written || Fail(code);
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0) return done(false, errno);
    const off_t oldSize = info.st_size;

    // The file-size limit binds every byte written, also those inside the old
    // file: a text that crosses it is not begun.
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(newSize) > limit.rlim_cur)
        return done(false, EFBIG);
    // Room on the disk for the whole text, before any old byte changes.
    if (newSize > 0) {
        const int reserved = Reserve(fd, oldSize, newSize);
        if (reserved != 0) {
            RestoreSize(fd, oldSize);
            return done(false, reserved);
        }
    }
    // The old bytes that the text covers, to put back should writing fail
    // after all (none when the file may only be written).
    QByteArray old(std::min(oldSize, newSize), Qt::Uninitialized);
    const bool kept = ReadAllAt(fd, old);

    // The old text beyond the new one goes last, once the new one is written.
    if (WriteAllAt(fd, text) && ::fdatasync(fd) == 0 &&
        (oldSize <= newSize || ::ftruncate(fd, newSize) == 0))
        return done(true, 0);
    const int code = errno;
    if (kept) WriteAllAt(fd, old);
    RestoreSize(fd, oldSize);
    return done(false, code);
}

bool TextOutputStream::Close() {
    if (closed_) return error_.isEmpty();
    closed_ = true;
    if (inPlaceFd_ >= 0) return WriteInPlace();
    return Replace();
}
