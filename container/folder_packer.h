#pragma once
// The images of a listed project's files, written into the container one after the other in item
// order while several files are compressed at once. The container comes out byte for byte as
// when one file is packed after the other: each image is the same zlib stream, and the calling
// thread writes them in order.
//
// Memory stays bounded: each thread has its compressor's fixed buffers, and the images that wait
// for their turn share a few buffers more. When a large file is compressed while the one before
// it is not yet written, what does not fit waits in an unnamed file in the work folder (where the
// file system has such files; elsewhere the thread waits for its turn) and is copied into place
// when its turn comes.
//
// Files of 1 MiB and more are compressed first, largest first, on threads of their own, each
// into an unnamed work file, and copied into place in their turn: a large file near the end of
// the order would otherwise be compressed last, by one thread, with the other cores idle. Where
// no such file can be made they are compressed in their turn like the rest.

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/info_wnd.h"
#include "container/container_model.h"
#include "container/image_stream.h"
#include "platform/byte_file.h"

namespace wl {

class FolderPacker {
  public:
    // `jobs` files are compressed at once; with 1 they are packed one after the other on the
    // calling thread, with `ownCompressor`. A file longer than `largestFile` is refused.
    FolderPacker(ByteFile& container, unsigned jobs, ImageCompressor& ownCompressor,
                 std::filesystem::path workFolder, int64_t largestFile);

    // Packs the file items of `project`, whose names lie below `folder`, at the container's end,
    // telling `progress` (when given) the position of each item as its turn comes. False when a
    // file cannot be packed: `failed` is its path, `reason` says why, and no part of its image
    // stays in the container. Errors of reading a file or writing the container raise FileError.
    bool Pack(BDL::Project& project, const std::filesystem::path& folder, I_InfoWnd* progress,
              double from, double to, std::filesystem::path& failed, std::u16string& reason);

  private:
    ByteFile& container_;
    unsigned jobs_;
    ImageCompressor& ownCompressor_;
    std::filesystem::path workFolder_;
    int64_t largestFile_;
};

}  // namespace wl
