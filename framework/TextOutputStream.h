#pragma once
#include <sys/stat.h>

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

#include "FileIdentity.h"
#include "FolderItem.h"

// Writes a text file line by line (UTF-8, each line ended by "\n"). The text
// is held until Close, which puts all of it in the file, or none of it:
// whenever writing fails, the old file stays as it was.
//
// A save keeps what the file is. Where it can, a new file is written beside
// the old one under a short temporary name, given everything the old one is
// (its owner and group, its mode bits, its ACL and other extended
// attributes) and renamed over it, so that a crash never leaves half a file.
// Where that would change the file, it is written in place instead: a file
// with other names (hard links), one whose owner, group, bits or attributes
// this process cannot give to a new file (another user's, say), one in a
// folder that takes no new files or refuses the rename (a file that is a
// mount point). In place, Close first makes sure the file can take all of the
// text (the file-size limit, room on the disk) and only then writes; a write
// that fails even so puts the old bytes back. Anything at the path that is
// not a regular file (a named pipe, a device, a socket, a folder) is refused
// and left alone. A save writes through symbolic links to the file they name.
class TextOutputStream {
public:
    // The stream of a file, or nullptr when it cannot be created or written;
    // `error` then gets the reason ("not a regular file" for a path that
    // names anything else).
    static std::unique_ptr<TextOutputStream> Create(const FolderItem& file,
                                                    QString* error = nullptr);

    // Without a Close the written text is thrown away.
    ~TextOutputStream();
    TextOutputStream(const TextOutputStream&) = delete;
    TextOutputStream& operator=(const TextOutputStream&) = delete;

    bool WriteLine(const QString& text);
    // Puts the written text in place of the file; false when writing or the
    // replacement failed, and the old file is then as it was.
    bool Close();

    QString ErrorString() const { return error_; }

private:
    TextOutputStream() = default;
    bool Fail(int code);
    // Makes the temporary file in the file's folder, with `mode` for a new file.
    bool MakeReplacement(mode_t mode);
    void DropReplacement();
    // Writes the text to the temporary file and renames it over the file.
    bool Replace();
    // Opens the old file to be written in place, and only when it still is the
    // file that Create looked at.
    bool OpenInPlace();
    // Writes the whole text over the old file in place; false (with the
    // reason) when the old file was left as it was.
    bool WriteInPlace();

    int folderFd_ = -1;
    QByteArray name_;  // the file's name in that folder
    // The file that is there already, and what it is (nullopt when it cannot
    // all be read: then it is written in place).
    std::optional<struct stat> old_;
    std::optional<FileIdentity> identity_;
    int replacementFd_ = -1;
    QByteArray replacementName_;
    int inPlaceFd_ = -1;
    QByteArray text_;
    bool closed_ = false;
    QString error_;
};
