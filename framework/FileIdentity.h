#pragma once
#include <sys/types.h>

#include <QByteArray>
#include <map>
#include <optional>

// What a file is besides its bytes and its names: its owner and group, its
// mode bits (set-user-ID, set-group-ID and sticky included) and every extended
// attribute this process sees, its access ACL ("system.posix_acl_access")
// among them. A save that puts a new file in an old one's place gives the new
// one all of it first.
struct FileIdentity {
    uid_t Owner = 0;
    gid_t Group = 0;
    mode_t Mode = 0;                              // the bits of 07777
    std::map<QByteArray, QByteArray> Attributes;  // name, value

    // The identity of the file at `path` (a final symbolic link is not
    // followed), or of an open file; nullopt when a part of it cannot be read
    // (an attribute that this process may not read, say).
    static std::optional<FileIdentity> OfPath(const QByteArray& path);
    static std::optional<FileIdentity> OfOpenFile(int fd);

    // Gives the open file `fd` this identity: owner and group, then the
    // attributes (also taking away those it has and this one lacks), then the
    // mode bits, in this order because a change of owner clears the
    // set-user-ID and set-group-ID bits and setting an ACL may too. True only
    // when the file has all of it afterwards.
    bool GiveTo(int fd) const;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
