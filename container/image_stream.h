#pragma once
// Images made and restored through fixed-size buffers, so that memory stays bounded whatever the
// size of a file. The bytes are those of CompressImage: zlib's output at a given level does not
// depend on how its input is fed. Each thread that packs or unpacks has its own compressor or
// restorer.

#include <zlib.h>

#include <cstdint>
#include <memory>

#include "platform/byte_file.h"

namespace wl {

inline constexpr size_t kImageStreamBufferSize = 256 * 1024;

// Where the bytes of an image go, in pieces of at most kImageStreamBufferSize; `last` marks the
// piece that ends the image.
class ImageSink {
  public:
    virtual ~ImageSink() = default;
    virtual void Take(const uint8_t* data, size_t size, bool last) = 0;
};

// The image written straight into a file at its position.
class FileImageSink : public ImageSink {
  public:
    explicit FileImageSink(ByteFile& file) : file_(file) {}
    void Take(const uint8_t* data, size_t size, bool) override { file_.Write(data, size); }

  private:
    ByteFile& file_;
};

class ImageCompressor {
  public:
    ImageCompressor();
    ImageCompressor(const ImageCompressor&) = delete;
    ImageCompressor& operator=(const ImageCompressor&) = delete;
    ~ImageCompressor();

    enum class Outcome { kCompressed, kInputShort, kZlibFailed };

    // Hands the image of the next `length` bytes of `input` to `output`. When the input ends early
    // (the file shrank meanwhile) or zlib fails, the output may have had part of an image. Errors
    // of reading the input raise FileError; what the sink throws passes through.
    Outcome Compress(ByteFile& input, uint32_t length, ImageSink& output, int64_t& imageLength);

  private:
    z_stream stream_{};
    bool ready_ = false;
    std::unique_ptr<uint8_t[]> in_;
    std::unique_ptr<uint8_t[]> out_;
};

class ImageRestorer {
  public:
    enum class Outcome { Restored, ShortRead, Corrupt };

    ImageRestorer();
    ImageRestorer(const ImageRestorer&) = delete;
    ImageRestorer& operator=(const ImageRestorer&) = delete;
    ~ImageRestorer();

    // Restores the image of `imageLength` bytes at `offset` of `input` into `sink` (or nowhere,
    // when null), refusing to produce more than `capacity` bytes. The input's position is left
    // alone. Errors of reading the input or writing the sink raise FileError.
    Outcome Restore(const ByteFile& input, int64_t offset, int64_t imageLength, int64_t capacity,
                    ByteFile* sink, int64_t& produced);

  private:
    z_stream stream_{};
    bool ready_ = false;
    std::unique_ptr<uint8_t[]> in_;
    std::unique_ptr<uint8_t[]> out_;
};

}  // namespace wl
