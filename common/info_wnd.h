#pragma once
// The progress sink. Packing, unpacking and the instrument protocol report through it; every caller
// accepts a null sink, which reports nothing.

#include <cstddef>
#include <string>

namespace wl {

class I_InfoWnd {
  public:
    virtual ~I_InfoWnd() = default;
    virtual void SetText(const std::u16string& text) = 0;
    // A percentage, 0 to 100.
    virtual void SetProgress(double percent) = 0;
    virtual void SetTextAndProgress(const std::u16string& text, double percent) = 0;
    virtual void SetTitle(const std::u16string& title) = 0;
};

// Tells `progress` (when given) that item `i` of `n` has its turn, spread evenly from `from` to
// `to`.
inline void ReportItemProgress(I_InfoWnd* progress, double from, double to, size_t i, size_t n) {
    if (progress != nullptr) {
        progress->SetProgress(from +
                              static_cast<double>(i) * ((to - from) / static_cast<double>(n)));
    }
}

}  // namespace wl
