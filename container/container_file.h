#pragma once
// A container file: the compressed images of every packed file, one after the other from offset 0,
// then the table of contents as UTF-16LE tagged text, then 8 bytes holding the offset of that
// table. It carries one project per packed folder tree.
//
// Writing: Create, AddFolder per folder, Finish. Reading: Open, GetProjectList, ExtractProject.
// A container is untrusted input: every size, offset and name is checked before it is used.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "common/info_wnd.h"
#include "container/container_model.h"
#include "container/image_stream.h"
#include "platform/byte_file.h"

namespace BDL {

class ContainerFile {
  public:
    static constexpr int64_t kLargestFile = 500000000;
    static constexpr int64_t kTrailerSize = 8;

    ContainerFile();
    ContainerFile(const ContainerFile&) = delete;
    ContainerFile& operator=(const ContainerFile&) = delete;
    ~ContainerFile();

    // Creates the file, or empties it, for writing. On failure LastError says why.
    bool Create(const std::filesystem::path& path);

    // How many files are packed, restored or verified at once: 1 does one after the other on the
    // calling thread; by default one per core. The container's bytes are the same either way.
    void SetJobs(unsigned jobs) { jobs_ = jobs < 1 ? 1 : jobs; }
    unsigned Jobs() const { return jobs_; }
    // Where images of files packed ahead of their turn may wait in unnamed files, when they do
    // not fit in memory: by default the folder of the path given to Create. Give the folder of
    // the real target when writing through a staged file.
    void SetWorkFolder(std::filesystem::path folder) { workFolder_ = std::move(folder); }
    // How the error texts of AddFolder and ExtractProject name what lies below `folder`, a work
    // folder the user does not know: by its path below the folder, after `shownAs` (the route's
    // own place, say); an empty `shownAs` leaves the path below the folder alone.
    void ShowFolderAs(std::filesystem::path folder, std::filesystem::path shownAs) {
        shownFolder_ = std::move(folder);
        shownAs_ = std::move(shownAs);
    }

    // Packs the folder tree as one new project and answers it; null with `error` set on failure:
    // a name the table of contents cannot keep, an entry that is neither file nor folder, a file
    // that cannot be opened or is too large, each with the reason. Errors of reading a packed
    // file or writing the container raise wl::FileError.
    Project* AddFolder(const std::u16string& name, int32_t type,
                       const std::filesystem::path& folder, wl::I_InfoWnd* progress, double from,
                       double to, std::u16string& error);

    // Appends the table of contents and the trailer. On a write error `cause` is its
    // FileErrorCause code; it is 0 on success and for failures without a cause.
    bool Finish(int& cause);

    // Closes the file; false when closing a written file failed, with its FileErrorCause code
    // in `cause` when one is given.
    bool Close(int* cause = nullptr);

    // Opens a container and loads its table of contents; false (LastError says why) when the
    // file cannot be read, is too short, has its table outside the file or a version above 1.
    bool Open(const std::filesystem::path& path);

    ProjectList& GetProjectList() { return *list_; }
    const std::u16string& LastError() const { return lastError_; }
    // Where the images end and the table of contents begins; 0 while writing.
    int64_t TableOffset() const { return tableOffset_; }

    // Recreates the project's tree under `destination`, its files open to everyone or to their
    // owner alone. Every name is checked before anything is written, and the container itself is
    // never written over. Errors of reading the container or writing a file raise wl::FileError.
    // Where ShowFolderAs names the destination, a damaged image is told by the project's and the
    // item's name, in the file opened; otherwise by the file it was to become.
    bool ExtractProject(const Project& project, const std::filesystem::path& destination,
                        wl::I_InfoWnd* progress, double from, double to, std::u16string& error,
                        wl::FileAccess access = wl::FileAccess::kEveryone);

    // Restores every image of the project without writing it anywhere; false when a name is
    // unsafe or an image does not restore to its recorded size.
    bool VerifyProject(const Project& project, wl::I_InfoWnd* progress, double from, double to,
                       std::u16string& error);

  private:
    // Lists the folder into a new project of items without images; null with `error` set when
    // the folder cannot be listed or an entry cannot be packed.
    std::unique_ptr<Project> ListProject(const std::u16string& name, int32_t type,
                                         const std::filesystem::path& folder,
                                         std::u16string& error);
    // Restores one file item at `target`, on any thread; an earlier file there stays whole until
    // the new one is complete.
    // An empty `imageName` names a damaged image by `target`.
    bool RestoreFile(const ProjectItem& item, const std::u16string& imageName,
                     const std::filesystem::path& target, const wl::FileIdentity& container,
                     wl::FileAccess access, wl::ImageRestorer& restorer,
                     std::u16string& error) const;
    // The text by which error texts name `path` (see ShowFolderAs).
    std::u16string Shown(const std::filesystem::path& path) const;
    bool RestoreItem(const ProjectItem& item, const std::u16string& shownPath, wl::ByteFile* sink,
                     bool exactSize, wl::ImageRestorer& restorer, std::u16string& error) const;
    // The calling thread's own compressor and restorer, made when first needed.
    wl::ImageCompressor& Compressor();
    wl::ImageRestorer& Restorer();

    std::unique_ptr<ProjectList> list_;
    wl::ByteFile file_;
    std::u16string lastError_;
    int64_t tableOffset_ = 0;
    unsigned jobs_;
    std::filesystem::path workFolder_;
    std::filesystem::path path_;  // of the file opened
    std::filesystem::path shownFolder_;
    std::filesystem::path shownAs_;
    std::unique_ptr<wl::ImageCompressor> compressor_;
    std::unique_ptr<wl::ImageRestorer> restorer_;
};

}  // namespace BDL
