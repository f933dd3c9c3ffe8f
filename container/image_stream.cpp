/*
 * Streams a file through two fixed buffers into an image of a header followed by one zlib deflate
 * stream, and restores such an image by position. Compress hands its output to an ImageSink
 * whenever the buffer fills or the stream ends. Restore checks the header's length against the
 * caller's capacity before inflating into an optional file. Each object keeps one z_stream that is
 * reset for every image rather than made again, so one object serves any number of files.
 */
#include "container/image_stream.h"

#include <algorithm>

#include "container/compressed_image.h"

namespace wl {

ImageCompressor::ImageCompressor()
    : in_(new uint8_t[kImageStreamBufferSize]), out_(new uint8_t[kImageStreamBufferSize]) {
    // When zlib cannot start, ready_ stays false and every later Compress reports kZlibFailed
    // without touching the stream.
    ready_ = deflateInit(&stream_, kImageCompressionLevel) == Z_OK;
}

ImageCompressor::~ImageCompressor() {
    if (ready_) {
        deflateEnd(&stream_);
    }
}

ImageCompressor::Outcome ImageCompressor::Compress(ByteFile& input, uint32_t length,
                                                   ImageSink& output, int64_t& imageLength) {
    // Resetting starts a fresh image on the stream's existing allocations, so one compressor packs
    // file after file.
    if (!ready_ || deflateReset(&stream_) != Z_OK) {
        return Outcome::kZlibFailed;
    }
    // The header fills the first bytes of the output buffer. It leaves with the first piece handed
    // to the sink and counts in imageLength like the compressed bytes.
    WriteImageHeader(out_.get(), length);
    size_t outUsed = kImageHeaderSize;
    uint32_t inputLeft = length;
    imageLength = 0;
    stream_.avail_in = 0;
    for (;;) {
        // The input is refilled only once zlib has consumed the last chunk. A read that comes back
        // short means the file no longer holds `length` bytes.
        if (stream_.avail_in == 0 && inputLeft > 0) {
            const size_t want = std::min<size_t>(kImageStreamBufferSize, inputLeft);
            const size_t got = input.Read(in_.get(), want);
            if (got != want) {
                return Outcome::kInputShort;
            }
            inputLeft -= static_cast<uint32_t>(got);
            stream_.next_in = in_.get();
            stream_.avail_in = static_cast<uInt>(got);
        }
        // Z_FINISH is used only after the last input byte has gone to zlib. Finishing may take
        // several rounds with a full buffer before Z_STREAM_END, and the loop keeps asking until
        // then.
        const int flush = inputLeft == 0 && stream_.avail_in == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream_.next_out = out_.get() + outUsed;
        stream_.avail_out = static_cast<uInt>(kImageStreamBufferSize - outUsed);
        const int result = deflate(&stream_, flush);
        // Z_BUF_ERROR only means that no progress was possible this round, so it is not treated as
        // a failure.
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            return Outcome::kZlibFailed;
        }
        outUsed = kImageStreamBufferSize - stream_.avail_out;
        // A piece leaves only on a full buffer or at the stream's end, so every piece but the last
        // is exactly kImageStreamBufferSize bytes, the first one header included.
        if (outUsed == kImageStreamBufferSize || result == Z_STREAM_END) {
            output.Take(out_.get(), outUsed, result == Z_STREAM_END);
            imageLength += static_cast<int64_t>(outUsed);
            outUsed = 0;
        }
        if (result == Z_STREAM_END) {
            return Outcome::kCompressed;
        }
    }
}

ImageRestorer::ImageRestorer()
    : in_(new uint8_t[kImageStreamBufferSize]), out_(new uint8_t[kImageStreamBufferSize]) {
    ready_ = inflateInit(&stream_) == Z_OK;
}

ImageRestorer::~ImageRestorer() {
    if (ready_) {
        inflateEnd(&stream_);
    }
}

ImageRestorer::Outcome ImageRestorer::Restore(const ByteFile& input, int64_t offset,
                                              int64_t imageLength, int64_t capacity, ByteFile* sink,
                                              int64_t& produced) {
    produced = 0;
    // An image shorter than its header cannot be valid. A negative length is reported as a short
    // read, not as corrupt data.
    if (imageLength < kImageHeaderSize) {
        return imageLength < 0 ? Outcome::ShortRead : Outcome::Corrupt;
    }
    // The header and the start of the stream in one read: a small image takes just this one.
    const size_t first =
        static_cast<size_t>(std::min<int64_t>(kImageStreamBufferSize, imageLength));
    const size_t got = input.ReadAt(offset, in_.get(), first);
    if (got < kImageHeaderSize) {
        return Outcome::ShortRead;
    }
    const uint32_t length = ReadImageLength(in_.get());
    // The header is judged before the size of the first read is, so a bad length, or one above
    // capacity, counts as Corrupt even when that read also came short.
    if (length == kInvalidImageLength || capacity < length) {
        return Outcome::Corrupt;
    }
    if (got != first) {
        return Outcome::ShortRead;
    }
    if (!ready_ || inflateReset(&stream_) != Z_OK) {
        return Outcome::Corrupt;
    }
    int64_t readAt = offset + static_cast<int64_t>(first);
    int64_t inputLeft = imageLength - static_cast<int64_t>(first);
    // Inflating starts just after the header, on the bytes the first read already brought in.
    stream_.next_in = in_.get() + kImageHeaderSize;
    stream_.avail_in = static_cast<uInt>(first - kImageHeaderSize);
    for (;;) {
        if (stream_.avail_in == 0 && inputLeft > 0) {
            const size_t want =
                static_cast<size_t>(std::min<int64_t>(kImageStreamBufferSize, inputLeft));
            if (input.ReadAt(readAt, in_.get(), want) != want) {
                return Outcome::ShortRead;
            }
            readAt += static_cast<int64_t>(want);
            inputLeft -= static_cast<int64_t>(want);
            stream_.next_in = in_.get();
            stream_.avail_in = static_cast<uInt>(want);
        }
        // One byte beyond the capacity tells a stream that needs more room from one that fits.
        const int64_t left = capacity - produced;
        const int64_t room = left >= static_cast<int64_t>(kImageStreamBufferSize)
                                 ? static_cast<int64_t>(kImageStreamBufferSize)
                                 : left + 1;
        stream_.next_out = out_.get();
        stream_.avail_out = static_cast<uInt>(room);
        const int result = inflate(&stream_, Z_NO_FLUSH);
        const int64_t made = room - stream_.avail_out;
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            return Outcome::Corrupt;
        }
        // With capacity 10 and nothing produced yet, room is 11. A stream that inflates to 11
        // bytes lands here as Corrupt, while one of exactly 10 leaves a byte free and goes on.
        if (produced + made > capacity) {
            return Outcome::Corrupt;
        }
        // With no sink the bytes are only counted, which checks an image and its size without
        // writing anything.
        if (sink != nullptr && made > 0) {
            sink->Write(out_.get(), static_cast<size_t>(made));
        }
        produced += made;
        if (result == Z_STREAM_END) {
            return Outcome::Restored;
        }
        // When every input byte is consumed and inflate still cannot progress, it needs bytes that
        // the image does not have.
        if (result == Z_BUF_ERROR && stream_.avail_in == 0 && inputLeft == 0) {
            return Outcome::Corrupt;  // the stream ends before its end
        }
    }
}

}  // namespace wl
