#pragma once
// A progress sink drawing one line on stderr while long work runs, when stderr is a terminal;
// otherwise it stays quiet, so scripts and logs get only results.

#include <string>

#include "common/info_wnd.h"

namespace wl::cli {

class ProgressLine : public I_InfoWnd {
  public:
    // `label` leads the line: "Packing out.rdx".
    explicit ProgressLine(std::string label);
    ~ProgressLine() override;

    void SetText(const std::u16string& text) override;
    void SetProgress(double percent) override;
    void SetTextAndProgress(const std::u16string& text, double percent) override;
    void SetTitle(const std::u16string& title) override;
    // A new lead for the line, from its next drawing on.
    void SetLabel(std::string label);

    // Clears the line, so that what follows starts on a clean one.
    void Finish();

  private:
    // Draws the line when what it shows changed.
    void Draw();

    bool active_;
    std::string label_;
    std::string text_;
    int percent_ = 0;
    // The line the terminal shows now (before it was cut to the width); empty when clear.
    std::string shown_;
};

// The line as drawn: "LABEL  42% TEXT", cut to `columns` characters less one (the cursor's),
// so that it never wraps and the next drawing overwrites it whole; not cut without a width.
std::string ProgressLineText(const std::string& label, int percent, const std::string& text,
                             int columns);

}  // namespace wl::cli
