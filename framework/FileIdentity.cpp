#include "FileIdentity.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QList>
#include <cerrno>
#include <functional>

namespace {
constexpr mode_t kModeBits = 07777;

// Calls `read` with a buffer until the buffer is large enough for what it
// reads (it may grow between the size query and the read); nullopt with errno
// set when it fails otherwise.
std::optional<QByteArray> ReadSized(const std::function<ssize_t(char*, size_t)>& read) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0) return std::nullopt;
        QByteArray bytes(size, Qt::Uninitialized);
        const ssize_t got = read(bytes.data(), static_cast<size_t>(bytes.size()));
        if (got >= 0) {
            bytes.truncate(got);
            return bytes;
        }
        if (errno != ERANGE) return std::nullopt;
    }
    errno = ERANGE;
    return std::nullopt;
}

// Every attribute that `list` names, each read by `get`. A file system without
// extended attributes has none; one that goes between the listing and its
// reading is not there.
std::optional<std::map<QByteArray, QByteArray>> ReadAttributes(
    const std::function<ssize_t(char*, size_t)>& list,
    const std::function<ssize_t(const char*, char*, size_t)>& get) {
    std::map<QByteArray, QByteArray> attributes;
    const std::optional<QByteArray> names = ReadSized(list);
    if (!names) {
        if (errno == ENOTSUP) return attributes;
        return std::nullopt;
    }
    for (const QByteArray& name : names->split('\0')) {
        if (name.isEmpty()) continue;
        const std::optional<QByteArray> value = ReadSized(
            [&](char* buffer, size_t size) { return get(name.constData(), buffer, size); });
        if (value)
            attributes.emplace(name, *value);
        else if (errno != ENODATA)
            return std::nullopt;
    }
    return attributes;
}

std::optional<FileIdentity> Identity(const struct stat& info,
                                     std::optional<std::map<QByteArray, QByteArray>> attributes) {
    if (!attributes) return std::nullopt;
    FileIdentity identity;
    identity.Owner = info.st_uid;
    identity.Group = info.st_gid;
    identity.Mode = info.st_mode & kModeBits;
    identity.Attributes = std::move(*attributes);
    return identity;
}
}  // namespace

std::optional<FileIdentity> FileIdentity::OfPath(const QByteArray& path) {
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0) return std::nullopt;
    return Identity(info, ReadAttributes(
                              [&](char* buffer, size_t size) {
                                  return ::llistxattr(path.constData(), buffer, size);
                              },
                              [&](const char* name, char* buffer, size_t size) {
                                  return ::lgetxattr(path.constData(), name, buffer, size);
                              }));
}

std::optional<FileIdentity> FileIdentity::OfOpenFile(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::nullopt;
    return Identity(
        info,
        ReadAttributes([fd](char* buffer, size_t size) { return ::flistxattr(fd, buffer, size); },
                       [fd](const char* name, char* buffer, size_t size) {
                           return ::fgetxattr(fd, name, buffer, size);
                       }));
}

bool FileIdentity::GiveTo(int fd) const {
    std::optional<FileIdentity> now = OfOpenFile(fd);
    if (!now) return false;
    if (now->Owner != Owner || now->Group != Group) {
        if (::fchown(fd, Owner, Group) != 0) return false;
        now = OfOpenFile(fd);  // the change may have taken attributes and bits away
        if (!now) return false;
    }
    // Only what differs is written: an attribute the file has already (one it
    // took from its folder) may be one this process could not write.
    for (const auto& [name, value] : Attributes) {
        const auto has = now->Attributes.find(name);
        if (has != now->Attributes.end() && has->second == value) continue;
        if (::fsetxattr(fd, name.constData(), value.constData(), static_cast<size_t>(value.size()),
                        0) != 0)
            return false;
    }
    for (const auto& [name, value] : now->Attributes) {
        if (Attributes.count(name) == 0 && ::fremovexattr(fd, name.constData()) != 0) return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    if ((info.st_mode & kModeBits) != Mode && ::fchmod(fd, Mode) != 0) return false;
    return OfOpenFile(fd) == *this;
}
