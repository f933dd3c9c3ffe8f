#include "container/table_text.h"

#include <algorithm>
#include <vector>

#include "container/canonical_text.h"

namespace wl {

TableTextDecoder::TableTextDecoder(std::u16string_view recordTag) {
    openingTag_.append(u"<").append(recordTag).append(u">");
}

bool TableTextDecoder::Take(std::span<const uint8_t> bytes) {
    if (ended_) {
        return false;
    }
    size_t at = 0;
    while (at < bytes.size()) {
        uint8_t low = 0;
        if (hasOddByte_) {
            low = oddByte_;
            hasOddByte_ = false;
        } else if (at + 1 < bytes.size()) {
            low = bytes[at++];
        } else {
            // A code unit split across two pieces: its low byte waits for the next one.
            oddByte_ = bytes[at++];
            hasOddByte_ = true;
            break;
        }
        const char16_t unit = static_cast<char16_t>(low | bytes[at++] << 8);
        if (unit == 0) {
            ended_ = true;
            break;
        }
        if (unit != u'\n') {
            text_.push_back(unit);
        }
    }
    if (!tagFound_) {
        LookForOpeningTag();
    }
    return !ended_;
}

void TableTextDecoder::LookForOpeningTag() {
    const size_t open = text_.find(openingTag_);
    if (open != std::u16string::npos) {
        text_.erase(0, open);
        tagFound_ = true;
        return;
    }
    // Only a tail shorter than the tag can still become its beginning.
    const size_t keep = std::min(text_.size(), openingTag_.size() - 1);
    text_.erase(0, text_.size() - keep);
}

void TableTextDecoder::MoveTextTo(std::u16string& text) {
    if (tagFound_) {
        text.append(text_);
        text_.clear();
    }
}

std::u16string TableTextDecoder::TakeText() {
    if (!tagFound_) {
        text_.clear();
    }
    return std::move(text_);
}

bool ReadTableText(ByteFile& file, int64_t offset, int64_t length, std::u16string_view recordTag,
                   std::u16string& text, size_t pieceBytes) {
    TableTextDecoder decoder(recordTag);
    // The piece is never larger than the table, so nothing is taken beyond what the file holds.
    const int64_t pieceLimit = static_cast<int64_t>(std::max<size_t>(pieceBytes, 1));
    std::vector<uint8_t> piece(static_cast<size_t>(std::clamp<int64_t>(length, 0, pieceLimit)));
    file.SeekTo(offset);
    int64_t left = length;
    while (left > 0 && !decoder.Ended()) {
        const size_t wanted = static_cast<size_t>(std::min<int64_t>(left, piece.size()));
        const size_t got = file.Read(piece.data(), wanted);
        decoder.Take(std::span<const uint8_t>(piece.data(), got));
        if (got != wanted && !decoder.Ended()) {
            return false;
        }
        left -= static_cast<int64_t>(wanted);
    }
    text = decoder.TakeText();
    return true;
}

namespace {

// The table's text as it is read from the file, a piece at a time.
class TablePieces : public TextPieces {
  public:
    TablePieces(ByteFile& file, int64_t length, std::u16string_view recordTag, size_t pieceBytes)
        : file_(file),
          left_(length),
          decoder_(recordTag),
          piece_(static_cast<size_t>(std::clamp<int64_t>(
              length, 0, static_cast<int64_t>(std::max<size_t>(pieceBytes, 1))))) {}

    bool Next(std::u16string& text) override {
        for (;;) {
            const size_t before = text.size();
            decoder_.MoveTextTo(text);
            if (text.size() > before) {
                sawText_ = true;
                return true;
            }
            if (left_ <= 0 || decoder_.Ended()) {
                return false;
            }
            const size_t wanted = static_cast<size_t>(std::min<int64_t>(left_, piece_.size()));
            const size_t got = file_.Read(piece_.data(), wanted);
            decoder_.Take(std::span<const uint8_t>(piece_.data(), got));
            if (got != wanted && !decoder_.Ended()) {
                complete_ = false;
                left_ = 0;
            } else {
                left_ -= static_cast<int64_t>(wanted);
            }
        }
    }

    // Reads on to the end of the table, so that a file that ends early is known as such.
    void Drain() {
        std::u16string rest;
        while (Next(rest)) {
            rest.clear();
        }
    }

    bool complete() const { return complete_; }
    bool sawText() const { return sawText_; }

  private:
    ByteFile& file_;
    int64_t left_;
    TableTextDecoder decoder_;
    std::vector<uint8_t> piece_;
    bool complete_ = true;
    bool sawText_ = false;
};

}  // namespace

bool ReadTable(ByteFile& file, int64_t offset, int64_t length, ISDStructure& record,
               size_t pieceBytes) {
    file.SeekTo(offset);
    TablePieces pieces(file, length, record.GetName(), pieceBytes);
    CanonicalTextReader reader(pieces);
    if (record.ReadCanonical(reader) && reader.AtEnd()) {
        return pieces.complete();
    }
    if (!pieces.sawText()) {
        // No opening tag at all: there is nothing for any reader to read.
        pieces.Drain();
        record.SetDefaults();
        return pieces.complete();
    }
    // Not in the writer's form: the general reader reads the whole text, from the start again.
    record.SetDefaults();
    std::u16string text;
    if (!ReadTableText(file, offset, length, record.GetName(), text, pieceBytes)) {
        return false;
    }
    record.FromText(text);
    return true;
}

TableTextWriter::TableTextWriter(ByteFile& file, size_t pieceBytes)
    : file_(file), pieceUnits_(std::max<size_t>(pieceBytes / 2, 1)) {
    text.reserve(pieceUnits_ * 2);
}

void TableTextWriter::RecordWritten() {
    if (text.size() >= pieceUnits_) {
        WriteOut();
    }
}

void TableTextWriter::Finish() {
    WriteOut();
}

void TableTextWriter::WriteOut() {
    bytes_.resize(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        bytes_[2 * i] = static_cast<uint8_t>(text[i]);
        bytes_[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
    file_.Write(bytes_.data(), bytes_.size());
    text.clear();
}

}  // namespace wl
