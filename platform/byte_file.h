#pragma once
// A random-access file of raw bytes. Failures of an open file (writing, positioning, reading)
// raise FileError; reading fewer bytes than asked is a count, not an error.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace wl {

// Who may use a file the program creates: everyone, or its owner alone (work files in a
// temporary folder that other users may share).
enum class FileAccess { kEveryone, kOwnerOnly };

struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

class ByteFile {
  public:
    ByteFile() = default;
    ByteFile(const ByteFile&) = delete;
    ByteFile& operator=(const ByteFile&) = delete;
    ByteFile(ByteFile&& other) noexcept;
    ByteFile& operator=(ByteFile&& other) noexcept;
    ~ByteFile();

    // Both answer false and leave the system's error code (errno on Linux, GetLastError's code on
    // Windows) in `error` when the file cannot be opened.
    bool OpenForReading(const std::filesystem::path& path, int& error);
    enum class Links { Follow, Refuse };
    // Creates the file, or empties it if it exists; with Links::Refuse a symbolic link at the
    // path is not written through.
    bool CreateForWriting(const std::filesystem::path& path, int& error,
                          Links links = Links::Follow);
    // Creates a work file in `folder` that only the user may use, for reading and writing; it is
    // gone once closed. On Linux it has no name at all; on Windows it has a made-up one and is
    // deleted when its handle closes, also when the program ends abruptly. False where the file
    // system has no such files, or the folder cannot take one.
    bool CreateUnnamed(const std::filesystem::path& folder, int& error);
    // Creates the file or opens an existing one for writing, without emptying it yet: the caller
    // can first check which file it is (see Identity) and then Truncate it.
    bool OpenForWriting(const std::filesystem::path& path, int& error, Links links,
                        FileAccess access = FileAccess::kEveryone);

    bool IsOpen() const { return handle_ != kNoHandle; }
    // Which file on which device this is, whatever path reached it.
    FileIdentity Identity() const;
    const std::filesystem::path& path() const { return path_; }

    int64_t Length() const;
    void SeekTo(int64_t offset);
    // Positions at the end and answers that offset.
    int64_t SeekToEnd();
    int64_t Position() const;

    // Reads up to `size` bytes, fewer only at the end of the file.
    size_t Read(void* buffer, size_t size);
    void Write(const void* data, size_t size);
    // Reading and writing at an offset, so that several threads may use one file at once. Linux
    // leaves the position alone, Windows moves it: a file used so by several threads is used only
    // through these two meanwhile.
    size_t ReadAt(int64_t offset, void* buffer, size_t size) const;
    void WriteAt(int64_t offset, const void* data, size_t size);
    void Truncate(int64_t length);
    // Flushes the file's data to the device.
    void Sync();
    // Closes the file; for a written file a failure to close is a file error.
    void Close();

  private:
    [[noreturn]] void Fail(int error) const;
    // The loop of Read, Write, ReadAt and WriteAt around the system's call.
    template <typename Transfer>
    size_t TransferAll(size_t size, Transfer transfer) const;
    // Closes the system's handle of an open file, not asking whether that worked.
    static void Release(intptr_t handle);

    // The system's handle of the open file: a file descriptor on Linux, a HANDLE on Windows.
    static constexpr intptr_t kNoHandle = -1;
    intptr_t handle_ = kNoHandle;
    // Whether anything was written, so that closing a written file brings it onto the device
    // where the system has no flush of a whole file system for the unprivileged user.
    bool written_ = false;
    // A work file that goes when it is closed: there is nothing to bring onto the device.
    bool transient_ = false;
    std::filesystem::path path_;
};

}  // namespace wl
